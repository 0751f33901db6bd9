// The embedded web view, as a stand-in for the platform's: a component that "initialises" one
// frame after it wakes and loads pages through the engine's web requests, keeping what a script
// or a test wants to know about the page (status, title, error). It shows nothing.
//
// A new LoadURL replaces the load in progress.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Task.h"

namespace Engine {

class WebView : public Behaviour {
public:
    bool isInitialized() const { return initialized_; }
    void LoadURL(const std::string& url);

    bool isLoading() const { return loading_; }
    // The URL last asked for.
    const std::string& url() const { return url_; }
    // HTTP status of the last finished load (200 for a local file); 0 without an answer.
    long status() const { return status_; }
    // The page's <title>, entities decoded; "" when it has none.
    const std::string& title() const { return title_; }
    // Why the last load failed; "" when it did not.
    const std::string& error() const { return error_; }
    int loadCount() const { return loadCount_; }

    // The text of the first <title> element.
    static std::string TitleOf(const std::string& html);

    void Awake() override;

private:
    Task Initialise();
    Task Load(std::string url);

    bool initialized_ = false;
    bool loading_ = false;
    std::string url_;
    long status_ = 0;
    std::string title_;
    std::string error_;
    int loadCount_ = 0;
    TaskHandle load_;
};

}  // namespace Engine
