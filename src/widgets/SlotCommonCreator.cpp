/*
 * Copies a Zeus creator's timing table by assigning only the ReelTimings base both share.
 */
#include "widgets/SlotCommonCreator.h"

namespace Tovela {

Status SlotCommonCreator::CopyCurve() {
    if (!creator) return Status::Fail("SlotCommonCreator '" + name() + "': CopyCurve needs creator (a ZeusReelCreator)");
    ReelTimings::operator=(*creator);
    return {};
}

}  // namespace Tovela
