// The alive check's sixteen TCP client sockets (Qt): they connect in the
// background and hand their results to the check on the UI thread.
#pragma once

#include <QObject>
#include <QTcpSocket>

#include <array>
#include <memory>

#include "common/command/AliveCheck.h"

class AliveSockets final : public QObject, public AliveCheck::Sockets {
    Q_OBJECT

public:
    explicit AliveSockets(QObject* parent = nullptr);
    ~AliveSockets() override;

    // Where the events go (set once, before the first Connect).
    void SetCheck(AliveCheck* check) { check_ = check; }

    void Connect(int16_t i, const std::string& host, int32_t port) override;
    void Close(int16_t i) override;
    void SendAndClose(int16_t i, const std::string& bytes) override;

private:
    std::array<std::unique_ptr<QTcpSocket>, AliveCheck::kSockets> winsock1_;
    AliveCheck* check_ = nullptr;
};
