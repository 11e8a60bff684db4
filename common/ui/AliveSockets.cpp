#include "common/ui/AliveSockets.h"

AliveSockets::AliveSockets(QObject* parent) : QObject(parent) {
    for (int16_t i = 0; i < AliveCheck::kSockets; ++i) {
        auto socket = std::make_unique<QTcpSocket>(this);
        // Queued: a result never reaches the check inside one of its calls.
        connect(
            socket.get(), &QTcpSocket::connected, this,
            [this, i] {
                if (check_) check_->Winsock1_Connect(i);
            },
            Qt::QueuedConnection);
        connect(
            socket.get(), &QTcpSocket::errorOccurred, this,
            [this, i] {
                if (check_) check_->Winsock1_Error(i);
            },
            Qt::QueuedConnection);
        winsock1_[static_cast<std::size_t>(i)] = std::move(socket);
    }
}

AliveSockets::~AliveSockets() {
    for (auto& s : winsock1_) {
        s->disconnect(this);
        s->abort();
    }
}

void AliveSockets::Connect(int16_t i, const std::string& host, int32_t port) {
    QTcpSocket& s = *winsock1_.at(static_cast<std::size_t>(i));
    s.abort();
    s.connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
}

void AliveSockets::Close(int16_t i) {
    winsock1_.at(static_cast<std::size_t>(i))->abort();
}

void AliveSockets::SendAndClose(int16_t i, const std::string& bytes) {
    QTcpSocket& s = *winsock1_.at(static_cast<std::size_t>(i));
    s.write(bytes.data(), static_cast<qint64>(bytes.size()));
    s.disconnectFromHost();
}
