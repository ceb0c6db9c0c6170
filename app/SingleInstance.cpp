#include "SingleInstance.h"

#include "InstanceLock.h"
#include "Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace paydesk {
namespace {
constexpr QByteArrayView kRaise = "raise\n";
constexpr int kTimeoutMs = 2000;
} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultName() { return QString::fromStdString(instanceName(settingsFolder())); }

QString SingleInstance::runtimeFolder() { return QString::fromStdString(lockFolder(settingsFolder()).string()); }

QString SingleInstance::lockFilePath() const {
    return QDir(runtimeFolder()).filePath(name_ + QStringLiteral(".lock"));
}

QString SingleInstance::socketPath() const {
    return QDir(runtimeFolder()).filePath(name_ + QStringLiteral(".sock"));
}

bool SingleInstance::claim() {
    lock_ = std::make_unique<QLockFile>(lockFilePath());
    // A lock left by a crashed process is taken over, not waited for.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return false;
    }
    // The lock makes us the only instance, so a socket left behind by a
    // crash can safely be removed.
    QLocalServer::removeServer(socketPath());
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(socketPath());
    return true;
}

bool SingleInstance::askRunningInstanceToRaise() {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    socket.write(kRaise.data(), kRaise.size());
    bool written = socket.waitForBytesWritten(kTimeoutMs);
    socket.disconnectFromServer();
    return written;
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains("raise"))
                emit raiseRequested();
        });
    }
}

} // namespace paydesk
