// What a mail or FTP server sends back, cut into reads as a socket would
// give them: the reply reader takes whole replies apart (both grammars) and
// each reply drives the mail and the upload dialogue as the senders do. No
// reply may make a dialogue read outside its text, loop, or go on after it
// finished; whatever it sends stays one command line.
//
// Input: byte 0 picks the grammar (bit 0: FTP) and the dialogue's login
// (bit 1), then pairs of a read length byte and that many bytes.
#include <string>

#include "common/notify/FtpDialogue.h"
#include "common/notify/ServerReply.h"
#include "common/notify/SmtpDialogue.h"
#include "fuzz/FuzzInput.h"

namespace {

// A command the dialogue sends is one line: CR LF only at its end. The
// message data is sent once, as its block.
void CheckCommand(const std::string& send, const std::string& data) {
    if (send.empty() || send == data) return;
    const std::size_t end = send.find("\r\n");
    FUZZ_CHECK(end == send.size() - 2);
    FUZZ_CHECK(send.find('\n') == end + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const uint8_t choice = in.Byte();
    const bool ftp = choice & 1;
    const bool login = choice & 2;

    notify::SmtpDialogue::Envelope envelope;
    envelope.serverName = "mail.example";
    envelope.greetingDomain = "station";
    if (login) envelope.user = "op", envelope.password = "pw";
    envelope.from = "station@example";
    envelope.to = {"a@example", "b@example"};
    envelope.cc = {"c@example"};
    envelope.data = notify::DataBlock("Subject: x\r\n\r\nbody\r\n.\r\n");
    notify::SmtpDialogue mail(envelope);
    notify::FtpDialogue upload("op", login ? "pw" : "", "CH01.jpg");

    notify::ReplyReader reader(ftp ? notify::ReplyReader::Grammar::Ftp : notify::ReplyReader::Grammar::Smtp);
    bool finished = false;
    int replies = 0;
    while (in.Left() > 0 && !finished) {
        reader.Feed(in.Take(in.Byte()));
        for (;;) {
            notify::ServerReply reply;
            const notify::ReplyReader::Status status = reader.Next(reply);
            if (status == notify::ReplyReader::Status::NeedMore) break;
            if (status != notify::ReplyReader::Status::Complete) {
                finished = true;
                if (ftp)
                    upload.OnBroken("malformed reply");
                else
                    mail.OnBroken("malformed reply");
                break;
            }
            FUZZ_CHECK(reply.code >= 0 && reply.code <= 999);
            FUZZ_CHECK(notify::ReplyText(reply).size() <= 200);
            FUZZ_CHECK(++replies <= static_cast<int>(size));
            if (ftp) {
                notify::FtpDialogue::Action a = upload.OnReply(reply);
                if (a.dataPort != 0) a = upload.OnDataOpen();
                CheckCommand(a.send, {});
                notify::FtpDialogue::EpsvPort(reply.lastLine);
                notify::FtpDialogue::PasvPort(reply.lastLine);
                finished = a.finished;
            } else {
                const notify::SmtpDialogue::Action a = mail.OnReply(reply);
                CheckCommand(a.send, envelope.data);
                finished = a.finished;
            }
            if (finished) break;
        }
    }
    return 0;
}
