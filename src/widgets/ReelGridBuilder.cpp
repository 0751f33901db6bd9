/*
 * Measures the two templates and readies the reel template, so that the layout steps can place
 * copies by multiplying an index by the returned width or height.
 */
#include "widgets/ReelGridBuilder.h"

namespace Tovela {

namespace {

Engine::Rect RectOf(const Engine::Component& c) {
    auto* rect = dynamic_cast<Engine::RectTransform*>(c.transform());
    return rect ? rect->rect() : Engine::Rect();
}

}  // namespace

float ReelGridBuilder::Height(const Engine::Component& c) { return RectOf(c).height; }
float ReelGridBuilder::Width(const Engine::Component& c) { return RectOf(c).width; }

Result<ReelGridBuilder::Cell> ReelGridBuilder::Prepare(Engine::Component& creator, const std::string& creatorType,
                                                       Engine::Component* reelTemplate, Engine::Component* symbolTemplate) {
    // The reel template is tested first, so with both absent the error names only `reelTemplate`.
    // Both tests come before the first change to the scene.
    const char* missing = !reelTemplate ? "reelTemplate" : !symbolTemplate ? "symbolTemplate" : nullptr;
    if (missing)
        return Result<Cell>::Fail(creatorType + " '" + creator.name() + "': Create needs " + missing + "; nothing is built");
    reelTemplate->transform()->SetParent(creator.transform());
    reelTemplate->gameObject()->SetName("Reel_1");
    reelTemplate->transform()->SetLocalPosition({0, 0, 0});
    // With a 120-wide reel and a 100-high symbol, reels land at x 0, 120, 240 and cells at y 0,
    // 100, 200.
    return Cell{Width(*reelTemplate), Height(*symbolTemplate)};
}

}  // namespace Tovela
