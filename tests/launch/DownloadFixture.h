// A launch test with a local update server and an update manager pointed at it, holding a
// local and a remote manifest as a finished update check would leave them.
#pragma once

#include "LaunchFixture.h"

namespace Tovela::Test {

class DownloadTest : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        ASSERT_TRUE(server_.IsRunning());
        scene_ = FirstScene::Build(false);
        scene_.manager->remoteUrl = server_.BaseUrl();
        scene_.manager->GameParam = "all";
    }

    // Installs `local` (files and manifest, version 1.0.0), publishes `remote` as 2.0.0 and loads
    // both manifests as the update check does.
    void Prepare(const std::vector<Content>& local, const std::vector<Content>& remote) {
        Install(Persistent(), "1.0.0", local);
        Publish(server_, "2.0.0", remote);
        auto& m = *scene_.manager;
        m.latestVersion = "2.0.0";
        m.localVersionInfo = GloablVersionTool::ReadLocalVersion(Persistent()).value_or(nullptr);
        m.remoteVersionInfo = GloablVersionTool::ToRemoteVersionInfo(ManifestCsv("2.0.0", remote)).value_or(nullptr);
        ASSERT_TRUE(m.localVersionInfo && m.remoteVersionInfo);
    }

    VersionInfo DiskManifest() {
        auto parsed = VersionInfo::Parse(ReadBytes(Persistent() + "/versions.csv"), true);
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        return parsed.info ? *parsed.info : VersionInfo();
    }

    // Every record of the manifest on disk names a file of that size and digest.
    void ExpectManifestMatchesDisk() {
        VersionInfo onDisk = DiskManifest();
        for (const auto& r : onDisk.FileInfos()) {
            std::string bytes = ReadBytes(Persistent() + "/" + r->path);
            EXPECT_EQ(bytes.size(), r->size) << r->path;
            EXPECT_EQ(FileDigest::Md5(bytes), r->md5) << r->path;
        }
    }

    size_t RequestsFor(const std::string& path) {
        return server_.RequestsFor("/version/Android/2.0.0/" + path).size();
    }

    FaultServer server_;
    FirstScene scene_;
};

}  // namespace Tovela::Test
