#include "common/notify/NotifyTransfer.h"

namespace notify {

ControlTransfer::ControlTransfer(NotifyLoop::Impl& loop, ReplyReader::Grammar grammar, EndHandler onEnd)
    : loop_(loop), reader_(grammar), onEnd_(std::move(onEnd)) {}

std::string ControlTransfer::Seconds(Micros bound) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(bound).count()) + " seconds";
}

void ControlTransfer::CheckTime(Micros now) {
    if (ended_) return;
    if (overallDeadline_ && now >= *overallDeadline_) return OnOverdue();
    if (connectDeadline_ && now >= *connectDeadline_)
        return OnBroken("no connection within " + connectBound_);
    if (awaiting_ && replyDeadline_ && now >= *replyDeadline_)
        return OnBroken("no reply within " + replyBound_);
}

void ControlTransfer::Cancel(const std::string& why) {
    if (!ended_) OnBroken(why);
}

void ControlTransfer::Connect(const std::string& host, uint16_t port, const Channel::Tls* tls, Micros bound,
                              std::function<void()> connected) {
    if (channel_) channel_->Close();
    channel_ = std::make_shared<Channel>(loop_.io);
    reader_.Clear();
    awaiting_ = false;
    connectDeadline_ = loop_.Now() + bound;
    connectBound_ = Seconds(bound);
    auto self = std::static_pointer_cast<ControlTransfer>(shared_from_this());
    channel_->Open(host, port, tls,
                   [self, channel = channel_, connected = std::move(connected)](const std::string& error) {
                       if (self->ended_ || channel != self->channel_) return;
                       self->connectDeadline_.reset();
                       if (!error.empty()) return self->OnBroken(error);
                       connected();
                   });
}

void ControlTransfer::AwaitReply(Micros bound) {
    awaiting_ = true;
    replyDeadline_ = loop_.Now() + bound;
    replyBound_ = Seconds(bound);
    TakeReply();
}

void ControlTransfer::TakeReply() {
    ServerReply reply;
    switch (reader_.Next(reply)) {
        case ReplyReader::Status::Complete:
            awaiting_ = false;
            // A server that already sent more than this one reply answers
            // what it was not asked.
            if (reader_.HasPending()) return OnBroken("a reply out of turn");
            return OnReply(reply);
        case ReplyReader::Status::Malformed:
            return OnBroken("a malformed reply");
        case ReplyReader::Status::TooLong:
            return OnBroken("a reply longer than " + std::to_string(kMaxReplyBytes) + " bytes");
        case ReplyReader::Status::NeedMore:
            break;
    }
    auto self = std::static_pointer_cast<ControlTransfer>(shared_from_this());
    channel_->Read([self, channel = channel_](const std::string& error, std::string_view bytes) {
        if (self->ended_ || channel != self->channel_) return;
        if (!error.empty()) return self->OnBroken(error);
        self->reader_.Feed(bytes);
        self->TakeReply();
    });
}

void ControlTransfer::Write(std::string bytes, std::function<void()> sent,
                            std::function<void(const std::string&)> failed) {
    // Bytes that came while nothing was asked are out of turn.
    if (reader_.HasPending()) return OnBroken("a reply out of turn");
    auto self = std::static_pointer_cast<ControlTransfer>(shared_from_this());
    channel_->Write(std::make_shared<const std::string>(std::move(bytes)),
                    [self, channel = channel_, sent = std::move(sent),
                     failed = std::move(failed)](const std::string& error) {
                        if (self->ended_ || channel != self->channel_) return;
                        if (error.empty()) return sent();
                        if (failed) return failed(error);
                        self->OnBroken(error);
                    });
}

void ControlTransfer::End(TransferEnd end) {
    if (ended_) return;
    ended_ = true;
    if (channel_) channel_->Close();
    loop_.Ended(this);
    if (onEnd_) onEnd_(std::move(end));
}

}  // namespace notify
