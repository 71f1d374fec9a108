/*
 * Fills the memos that the inline label functions read, and answers for codes that no memo holds.
 * The first request for a code ends here, where a text that fits is stored; later ones read the
 * table directly. The spare entries are shared by all the label functions and reused in turn.
 */
#include "listing/label_texts.h"

#include <cstring>

namespace pcgdump {

LabelMemo note_memos[4];
LabelMemo cd_byte_memos[2];
LabelMemo kbd_track_mode_memos[2];
LabelMemo pan_memo;
LabelMemo ex_code_memo;
LabelMemo on_off_memo;
LabelMemo sync_memo;
LabelMemo mg_wave_memo;
LabelMemo effect_memo;
LabelMemo mod_source_memo;
LabelMemo sound_memo;
TimeSigns time_sign_memo[256];

OutLabel remember_label(LabelText& entry, const char* label)
{
    const std::size_t length = std::strlen(label);
    // A text too long for the entry has its allowance in its own characters.
    if (!keep_text(entry, label, length)) return OutLabel{label, length};
    return OutLabel{entry.text, length};
}

namespace {

LabelText label_spares[label_spare_count];
std::size_t label_spare_next = 0;

}  // namespace

OutLabel spare_label(const char* label)
{
    const std::size_t length = std::strlen(label);
    if (length > LabelText::width) return OutLabel{label, length};
    LabelText& spare = label_spares[label_spare_next];
    // The index wraps from 15 to 0, so the seventeenth spare label overwrites the first.
    label_spare_next = (label_spare_next + 1) % label_spare_count;
    // The NUL is not copied, as the answer carries the length.
    std::memcpy(spare.text, label, length);
    return OutLabel{spare.text, length};
}

TimeSigns remember_time_signs(int flags)
{
    TimeSigns signs{};
    for (int segment = 0; segment < 4; ++segment)
        signs.sign[segment] = eg_time_sign(flags, segment);
    if (flags >= 0 && flags <= 255) time_sign_memo[flags] = signs;
    return signs;
}

}  // namespace pcgdump
