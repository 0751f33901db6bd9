// `tovela-pack serve SRC`: the update loop in one command. It builds SRC with its configuration
// pointed at a local server, keeps the first package it built as the app's shipped package,
// publishes every build to an update-server tree, serves that tree on 127.0.0.1 with Python's
// `http.server` and prints the player command. After an edit, raising "version" in config.json
// and running it again publishes the new version; the player updates at its next start. A work
// folder keeps the port its first run chose, since its package carries the server's address.
//
// Everything lives in one work folder beside SRC (never inside it):
//
//   <work>/config.json   SRC's config.json with "updateUrl" = the local server, "updateUrls" = []
//   <work>/build         the package of the latest run
//   <work>/package       the shipped package (the first build), for --package-dir
//   <work>/server        the update-server tree that is served
//   <work>/data          a suggested --data-dir
#pragma once

#include <string>

#include "ContentSource.h"

namespace Tovela::Pack {

struct ServeOptions {
    std::string source;
    std::string work;            // empty: "<source>.serve" beside the source
    int port = -1;               // -1: the work folder's port, else 8000; 0: a free port
    std::string platform = "Android";
    int jobs = 0;
    std::string playerCommand;   // how the printed command names the player
};

class Serve {
public:
    // Builds and publishes, then serves until interrupted. Answers the exit code.
    static int Run(const ServeOptions& options);
};

}  // namespace Tovela::Pack
