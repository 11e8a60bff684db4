/*
 * Looks up each text by number through GetLangText and puts the fixed recorder word in front where
 * it is needed. The result is a plain copy, so it must be built again after a change of language,
 * sequence state or recorder.
 */
#include "client/viewer/ViewerTexts.h"

#include "common/runtime/Module_PublicFunction_Lang.h"

namespace mainviewer {

namespace {

std::string Text(int32_t n) {
    return Module_PublicFunction::GetLangText(n);
}

// "Zelm" is the name of the recorders in every language.
constexpr const char* kRecorderWord = "Zelm";

}  // namespace

ViewerTexts BuildViewerTexts(bool sequenceRunning, int16_t selectedZelm) {
    ViewerTexts t;
    t.Label1 = kRecorderWord + Text(107);
    // The part in brackets is the same in every language; recorder 3 gives "(NVR : 3)".
    t.Label2 = kRecorderWord + Text(108) + " (" + "NVR : " + std::to_string(selectedZelm) + ")";
    t.cmdSEQ = Text(sequenceRunning ? 118 : 117);
    t.optSEQMode1 = kRecorderWord + Text(121);
    t.caption = Text(100);
    t.eventHeader = {kRecorderWord, Text(55), Text(128)};
    t.logHeader = {Text(128), Text(131)};
    t.patternHeader = {Text(105), Text(106)};
    return t;
}

}  // namespace mainviewer
