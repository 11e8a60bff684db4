// From a brand's form text to one sub-request's CGI text, and from the reply
// back to values: the request text with its placeholders, the value maps in
// both directions, the reply-parse plan and the chunk-by-chunk extraction.
//
// Placeholders of a cgi form: "#" the first parameter's channel; "[...]" a
// section repeated for every further parameter; "<g>" the next parameter's
// group map text, "<p>" its name, "<v>" its value mapped for writing, "<u>"
// and "<w>" user name and password. Values are percent-encoded where they
// could change the request: in "<v>" control characters, blanks, "&" and "#"
// (the texts rely on ready "%20" and Base64 "=" passing through), in "<u>"
// and "<w>" every reserved character.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devicecmd/BrandProfile.h"
#include "devicecmd/GroupContext.h"

namespace tamblet {

// Results of CGI_ComposeSubRequestText.
inline constexpr int kComposeOk = 0;
inline constexpr int kComposeUnknownGroup = 1;
inline constexpr int kComposeMixedForms = 2;
inline constexpr int kComposeValueRefused = 3;
inline constexpr int kComposeTooLong = 4;  // beyond 127 (form), 255 (repeat) or 511 (finished) characters

// One parameter of a sub-request: its index in the group, channel and value;
// a secret value (a credential) is masked in the diagnostic lines.
struct SubRequestParam {
    int32_t index = 0;
    int32_t channel = 0;
    std::string value;
    bool secret = false;
};

// → kCompose...; `put` is set when the form holds "@". `bodyAt` (optional)
// gets the position of the form's own "$" (else "@") in the text, where the
// body starts; a "$" or "@" a value brings in is never taken for it.
// `secrets` (optional) gets the secret values as they stand in the text.
//
// A value in the query or a form body is percent-encoded where a CGI would
// decode or split it ("%", "+", "&", "#", ";", blanks, control and non-ASCII
// bytes, and what no URL may hold), except the "%20" that the write
// preparation made of each blank: the device decodes exactly the value
// ("a+b%41/=" stays that). A value of a PUT's XML body passes with only
// control characters, blanks, "&" and "#" encoded, as that body is built
// from the query text.
int CGI_ComposeSubRequestText(const BrandCgiProfile& profile, std::string_view user,
                              std::string_view password, int32_t setFlag, int32_t groupNumber,
                              const std::vector<SubRequestParam>& params, std::string& text, bool& put,
                              std::size_t* bodyAt = nullptr, std::vector<std::string>* secrets = nullptr);

// Value maps. Writing: the item → the device's text (nullopt: no map takes
// it). Reading: the device's text → the item.
std::optional<std::string> CGI_MapValueForWrite(const BrandCgiProfile& profile, int32_t code,
                                                std::string_view item);
std::optional<std::string> CGI_MapValueForRead(const BrandCgiProfile& profile, int32_t code,
                                               std::string_view device);
// A device number → the index of the range's thresholds it falls in.
std::optional<std::string> CGIParse_ValueRange(const ValueRange& range, std::string_view device);

enum ReplyKind : int32_t {
    kReplyLabelled = 0,  // labelled records
    kReplyMatch = 1,     // <m>: the reply holds the expected text
    kReplyText = 2,      // <f>: whole reply into the reply text area
    kReplyBuffer = 3,    // <r>: whole reply into the request's reply buffer
    kReplyFile = 4,      // <w>: reply written to a file
    kReplyXml = 5,       // <xml>: element paths
};

struct ReplyParsePlan {
    int32_t kind = kReplyLabelled;
    std::string matchText;
    std::string filePath;
    bool anywhere = false;
    std::vector<std::string> labels;  // per parameter (kind 5: the element path)
    std::string separator;
    std::vector<int32_t> mapCodes;  // per parameter
};

// → 0; 1 unknown group; 2 parameters with different parse forms (or match
// forms); 3 no "<v>" in a labelled parse form.
int CGI_BuildReplyParsePlan(const BrandCgiProfile& profile, int32_t setFlag, int32_t groupNumber,
                            const std::vector<SubRequestParam>& params, ReplyParsePlan& plan);

// Extraction results.
inline constexpr int kExtractDone = 0;
inline constexpr int kExtractMore = 1;
inline constexpr int kExtractMoreKept = 2;  // <m> not yet found; the chunk is kept
inline constexpr int kExtractNoFile = -1;
inline constexpr int kExtractNoMatch = -2;
inline constexpr int kExtractRefused = -3;
inline constexpr int kExtractTextFull = -4;
inline constexpr int kExtractBufferFull = -5;

inline constexpr std::size_t kLeftoverSize = 1024;

// The running state of one reply's extraction. The caller points `values`
// at the parameter values the reply fills (one per plan parameter, in order)
// and, as the plan needs, the reply text area and the request's reply buffer.
struct ReplyParseState {
    const BrandCgiProfile* profile = nullptr;
    ReplyParsePlan plan;
    std::vector<char*> values;  // kItemValueSize bytes each
    std::vector<bool> found;
    ReplyTextArea* replyText = nullptr;
    char* replyBuffer = nullptr;
    int32_t replyCapacity = 0;
    int32_t* replyUsed = nullptr;  // bytes written into the reply buffer
    std::string leftover;
    struct FileCloser {
        void operator()(std::FILE* f) const noexcept { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> file;
    bool started = false;

    void CloseFile() { file.reset(); }
};

// Takes the values out of one chunk (`final` when the peer has closed).
int CGI_ExtractReplyValues(ReplyParseState& state, std::string_view chunk, bool final);
// Kind 5, after the final chunk: looks every label's path up in the reply text.
void CGI_ExtractXmlValues(ReplyParseState& state);

}  // namespace tamblet
