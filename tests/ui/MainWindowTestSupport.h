#pragma once

// The main window on a fresh data folder: a new program object and option
// store per test, the log-in dialog answered by a script, message boxes
// recorded.

#include <optional>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "interfaces/Program.h"
#include "core/Option.h"
#include "controls/FmLogin/FmLogin.h"
#include "ui/ZelvoServices.h"
#include "platform/MsgBox.h"
#include "product/ZelvoProgam.h"
#include "product/ZelvoStartup.h"
#include "ui/FmMain.h"
#include "ui/StatusBarFoot.h"
#include "support/Waiting.h"

namespace uitest {

// Lets the window's log-in end: a window may show the book while the
// server still makes the session's log-in row durable, holding what the
// user does until then. Whether it ended within the wait limit.
inline bool logInEnded(TFmMain& window)
{
    return testsupport::holdsWithin(testsupport::kWaitLimitMs / 1000, [&] {
        QApplication::processEvents();
        return !window.LoginPending();
    });
}

// Answers the log-in dialog each time it shows: a user name and password
// and OK, or Cancel once the script is used up.
class LoginAnswers {
public:
    using Answer = std::optional<std::pair<QString, QString>>;
    explicit LoginAnswers(QList<Answer> script) : m_script(std::move(script))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start(0);
    }
    int shown = 0;
    QStringList titles;
    QStringList books;

private:
    void answer()
    {
        auto* form = qobject_cast<TFmLogin*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible()) return;
        ++shown;
        titles << form->windowTitle();
        ComPtr<IElement> book = query<IElement>(form->GetAccountBook());
        books << (book ? book->GetCaption() : QString());
        const Answer a = m_script.isEmpty() ? Answer() : m_script.takeFirst();
        if (!a) {
            form->BtCancel->click();
            return;
        }
        form->EUserName->setCurrentText(a->first);
        form->EPassWrd->setText(a->second);
        form->BtOk->click();
    }

    QList<Answer> m_script;
    QTimer m_timer;
};

// Clicks the link whose text starts with label on a page, where a person
// would: on its first character's box.
inline void ClickLink(QTextBrowser* browser, const QString& label)
{
    QTextCursor found = browser->document()->find(label);
    ASSERT_FALSE(found.isNull()) << qPrintable(label) << " on " << qPrintable(browser->toPlainText());
    found.setPosition(found.selectionStart() + 1);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(found).center());
}

inline LoginAnswers::Answer Admin(const QString& password = QString())
{
    return LoginAnswers::Answer({QStringLiteral("Administrator"), password});
}

// A fresh program, option store and data folder for each test.
class MainWindowFixture : public ::testing::Test {
protected:
    MainWindowFixture() : MainWindowFixture(NewProgram<TZelvoProgam>()) {}
    // With a program of the test's own (one that records what it shows).
    explicit MainWindowFixture(ComPtr<TZelvoProgam> given) : program(std::move(given)), scoped(program.get())
    {
        InstallZelvoServices();
        QDir(program->GetDataDir()).removeRecursively();
        // As on a machine the program never ran on.
        program->GetOption()->SetDefaultUNC(QString());
        program->GetOption()->SetLoginUserName(QString());
        SetOption(std::make_unique<TOption>(program->GetRegistryRoot()));
    }
    ~MainWindowFixture() override
    {
        window.reset();
        program->EndRun();
        SetOption(nullptr);
    }

    // The program block's start without the event loop: the window, the
    // queued start, and the log-in answered by the script.
    TFmMain& start(const QStringList& arguments, QList<LoginAnswers::Answer> script)
    {
        window = std::make_unique<TFmMain>();
        window->resize(1000, 680);
        window->show();
        window->SetStartUp(nullptr, arguments);
        LoginAnswers answers(std::move(script));
        QCoreApplication::postEvent(window.get(), new QEvent(kZelvoStartEvent));
        QCoreApplication::sendPostedEvents(window.get());
        QApplication::processEvents();
        EXPECT_TRUE(logInEnded(*window)) << "the log-in row's end was not known";
        logins = answers.shown;
        titles = answers.titles;
        books = answers.books;
        return *window;
    }
    // Started and logged in on the user's own book.
    TFmMain& open()
    {
        TFmMain& w = start({}, {Admin()});
        EXPECT_TRUE(w.GetAccountBook()) << "log-ins " << logins << " books " << qPrintable(books.join(','))
                                        << " boxes " << boxes.count()
                                        << (boxes.count() ? qPrintable(boxes.last().text) : "");
        return w;
    }
    bool enabled(const char* action) const { return window->Action(QLatin1String(action))->isEnabled(); }
    // The action of the window's command menu with the caption, as the menu
    // shows it for the current element; null when it offers none.
    QAction* contextCommand(const QString& caption)
    {
        emit window->ppmCmd->aboutToShow();
        for (QAction* a : window->ppmCmd->actions())
            if (a->text() == caption) return a;
        return nullptr;
    }

    ComPtr<TZelvoProgam> program;
    TScopedProgram scoped;
    plat::ScriptedMessageBoxes boxes;
    std::unique_ptr<TFmMain> window;
    int logins = 0;
    QStringList titles;
    QStringList books;
};

}  // namespace uitest
