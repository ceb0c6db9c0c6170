#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace paydesk {

// One running program per user and settings folder. The first instance
// holds a lock file (the mutex) and listens on a local socket; a later one
// finds the lock taken and asks the first, through the socket, to restore and
// raise its window. Both live in the user's own runtime folder, never in a
// folder other users can write, so that no one else can take the name first
// and keep the program from starting.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Name for this user and settings folder.
    static QString defaultName();
    // $XDG_RUNTIME_DIR when it is set, else the settings folder.
    static QString runtimeFolder();
    // Where this instance's lock file and socket are.
    QString lockFilePath() const;
    QString socketPath() const;

    // True when this process is now the running instance; false when
    // another one already runs.
    bool claim();

    // From a second instance: tells the running one to come forward.
    // Returns whether it was reached.
    bool askRunningInstanceToRaise();

signals:
    // The running instance was asked to come forward.
    void raiseRequested();

private:
    void acceptConnection();

    QString name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
};

} // namespace paydesk
