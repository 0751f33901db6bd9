/*
 * Loads a page through WebRequest and keeps its outcome: response code, error and title. LoadURL
 * stops a load still running before it starts the next; Load, a task, suspends until the request
 * ends and then writes the fields. TitleOf finds the title by plain text search, without parsing
 * the HTML.
 */
#include "platform/services/WebView.h"

#include <algorithm>
#include <cctype>

#include "platform/web/WebRequest.h"

namespace Engine {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Works in one pass and does not look again at what it wrote: "&amp;lt;" becomes "&lt;" and is not
// decoded further. Other entities stay as they are.
std::string DecodeEntities(const std::string& s) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        bool replaced = false;
        if (s[i] == '&') {
            for (auto [name, text] : entities) {
                size_t n = std::char_traits<char>::length(name);
                if (s.compare(i, n, name) == 0) {
                    out += text;
                    i += n;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += s[i++];
    }
    return out;
}

}  // namespace

std::string WebView::TitleOf(const std::string& html) {
    // Lower-casing changes bytes one for one, so positions found in the copy also hold in html,
    // from which the title is cut with its case intact.
    const std::string lower = Lower(html);
    size_t open = lower.find("<title");
    if (open == std::string::npos) return {};
    size_t start = lower.find('>', open);
    if (start == std::string::npos) return {};
    ++start;
    size_t end = lower.find("</title", start);
    if (end == std::string::npos) return {};
    std::string text = html.substr(start, end - start);
    // Whitespace runs (line breaks included) read as one space, as a browser shows the title.
    std::string collapsed;
    bool space = false;
    for (unsigned char c : text) {
        if (std::isspace(c)) {
            // The space is only noted here and written before the next visible character, so none
            // is left at either end: " A  B " gives "A B".
            space = !collapsed.empty();
            continue;
        }
        if (space) collapsed += ' ';
        space = false;
        collapsed += static_cast<char>(c);
    }
    return DecodeEntities(collapsed);
}

void WebView::Awake() { StartTask(Initialise()); }

Task WebView::Initialise() {
    co_await NextFrame();
    initialized_ = true;
}

void WebView::LoadURL(const std::string& url) {
    if (load_.valid() && !load_.IsDone()) StopTask(load_);
    url_ = url;
    load_ = StartTask(Load(url));
}

// Takes the URL by value: the coroutine's frame needs its own copy, as the caller's string may be
// gone when the task resumes.
Task WebView::Load(std::string url) {
    loading_ = true;
    auto request = WebRequest::Get(url);
    request->SetTimeout(30);
    co_await request->SendWebRequest();
    status_ = request->responseCode();
    error_ = request->error();
    title_ = request->isNetworkError() ? std::string() : TitleOf(request->text());
    ++loadCount_;
    loading_ = false;
}

}  // namespace Engine
