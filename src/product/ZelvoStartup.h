#pragma once

// The start and the end of a run: the one program object behind the global
// IProgram and the one option store at its registry root; the queued start
// and how the address of the first book is settled. The program block with
// the main window is the window layer's (ui/ZelvoMain.h).

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QStringList>

class TFmCopyRight;

// Creates the program object and the option store; a second call does nothing.
void InitializeZelvo();
// Lets the queued idle tasks go, clears the global program interface (which
// frees the program object) and frees the option store; once.
void FinalizeZelvo();

// The queued start: the event posted to the window that opens the first
// account book, before the event loop runs.
inline constexpr QEvent::Type kZelvoStartEvent = QEvent::Type(QEvent::User + 1);

// Receives the queued start. Until the main window takes this over, the
// start frees the splash, settles the address of the book to open and says
// it is finished.
class TZelvoStarter : public QObject {
    Q_OBJECT
public:
    // arguments: the program's arguments without the program path.
    TZelvoStarter(TFmCopyRight* splash, QStringList arguments);

    // The book to open: the first argument, else the default book of the
    // options (empty when there is none).
    static QString StartAddress(const QStringList& arguments);

    bool Started() const { return m_started; }
    QString Address() const { return m_address; }

signals:
    // The start is done; the program block ends the event loop on it.
    void Finished();

protected:
    void customEvent(QEvent* event) override;

private:
    QPointer<TFmCopyRight> m_splash;
    QStringList m_arguments;
    QString m_address;
    bool m_started = false;
};

// The first run on a machine: without a registered book the program makes
// its user's own embedded book in its data folder, registers it and makes
// it the default. Answers the default book's address (empty when the book
// could not be made; the reason goes to errorText).
QString EnsureOwnAccountBook(QString* errorText = nullptr);
// Begins on a thread of its own what EnsureOwnAccountBook will need, so
// that it is done while the window and the log-in dialog are made ready: on
// a first start (nothing registered, no file where the own book goes) the
// own book is made, with a default book in a file that file is looked at.
// EnsureOwnAccountBook waits for it and goes on from there.
void BeginOwnAccountBook();
