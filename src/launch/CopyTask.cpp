#include "launch/CopyTask.h"

#include <filesystem>

#include "launch/BuildConfig.h"
#include "launch/FileLanding.h"
#include "launch/VersionInfo.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/web/WebRequest.h"
#include "util/ContentPath.h"

using Engine::Log;
namespace fs = std::filesystem;

namespace Tovela {

bool CopyTask::MakeSureFolderExists(const std::string& folderPath) {
    std::error_code ec;
    if (fs::is_directory(folderPath, ec)) return true;
    fs::create_directories(folderPath, ec);
    if (ec) {
        Log::Error("cannot create folder " + folderPath + ": " + ec.message());
        return false;
    }
    return true;
}

Engine::Task CopyTask::CopyFile(PathAndName config, int /*index*/, int /*count*/, std::shared_ptr<VersionInfo> shipped,
                                std::shared_ptr<Outcome> outcome) {
    const std::string& root = Engine::Application::persistentDataPath();
    auto target = ContentPath::Resolve(root, config.pathName);
    if (!target) {
        Log::Error("refused to copy \"" + config.pathName + "\": " + target.error());
        co_return;
    }
    const std::string source = Engine::Application::streamingAssetsPath() + "/" + config.pathName;
    std::error_code ec;
    uint64_t size = fs::file_size(source, ec);
    FileLanding landing(*target, ec ? 0 : size);
    const bool isManifest = config.pathName == BuildConfig::versionFileName;
    auto request = Engine::WebRequest::Get(source);
    if (!isManifest) landing.Prepare(*request);
    co_await request->SendWebRequest();
    if (request->isNetworkError() || request->isHttpError()) {
        Log::Error(request->error() + "uri = " + request->url());
        co_return;
    }
    if (!config.path.empty()) {
        if (auto folder = ContentPath::Resolve(root, config.path)) {
            MakeSureFolderExists(*folder);
        } else {
            Log::Error("refused folder \"" + config.path + "\": " + folder.error());
        }
    }
    if (isManifest) {
        if (outcome) {
            outcome->isManifest = true;
            outcome->manifest = request->text();
        }
        co_return;
    }
    VersionFileInfoPtr record = shipped ? shipped->GetVersionFileInfo(config.pathName) : nullptr;
    std::string detail;
    switch (landing.Land(*request, record.get(), &detail)) {
        case FileLanding::Result::Stored:
            if (outcome) outcome->stored = true;
            break;
        case FileLanding::Result::Mismatch:
            Log::Error("shipped file " + config.pathName + " does not match its manifest (" + detail + ")");
            break;
        case FileLanding::Result::WriteFailed:
            Log::Error("cannot copy " + config.pathName + ": " + detail);
            break;
    }
}

}  // namespace Tovela
