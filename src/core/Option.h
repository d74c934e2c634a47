#pragma once

// TOption: the small per-user (and two per-machine) settings of the user
// interface, in the registry under the program's registry root: the main
// window's pages, the preview's print switches and margins, column layouts
// of lists, keep-value masks of entry forms, serial-number rules and print
// titles. It keeps nothing but the root: every operation opens its key,
// reads or writes, and closes it. Registry failures are silent: reads give
// the defaults, writes are skipped.

#include <memory>

#include <QString>

// A user's short-message gateway: its host ("name" or "name:port") and the
// three values of the gateway's form; the password only as its sealed text.
struct TSmsOption {
    QString Server;
    QString CorpID;
    QString UserName;
    QString SealedPassword;
};

// Page margins in millimetres.
struct TPrintMargins {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

class TOption {
public:
    // root: the program's registry root ("SOFTWARE\Brightloom\Zelvo\12").
    explicit TOption(const QString& root);
    const QString& Root() const { return m_root; }

    // HKCU\<Root>\Desktop: the selected task page (0 when never saved), the
    // home page (the caller's text stays when none is saved) and the task
    // panel's search page (-1 when never saved).
    int GetCurrentPageIndex();
    void SetCurrentPageIndex(int value);
    void GetHomePage(QString& text);
    void SetHomePage(const QString& text);
    int GetCurrentSearchPageIndex();
    void SetCurrentSearchPageIndex(int value);

    // HKLM\<Root>\PrintOption: the preview's page footer and per-page sum
    // switches, machine-wide, true when never saved.
    bool GetPrintFoot();
    void SetPrintFoot(bool value);
    bool GetPrintPageSum();
    void SetPrintPageSum(bool value);

    // HKCU\<Root>\PrintOption\MarginMM: false when never saved; otherwise
    // true, with each stored margin read and the others left as they were.
    bool GetPrintMargins(TPrintMargins& margins);

    // HKCU\<Root>\ColumnOption: one column-set text per list.
    bool ReadColumnOption(const QString& name, QString& text);
    void WriteColumnOption(const QString& name, const QString& text);
    // The list falls back to its built-in layout. Returns 0.
    int DeleteColumnOption(const QString& name);

    // HKCU\<Root>\HoldParam: the keep-value mask of an entry form.
    bool ReadHoldParam(const QString& name, int& mask);
    void WriteHoldParam(const QString& name, int mask);

    // HKCU\<Root>\AutoSNRule\<Key>: SNPre and RuleStyle. Read is false when
    // the key is missing; values missing in it leave the arguments unchanged.
    bool ReadAutoSNRule(const QString& key, QString& snPre, int& ruleStyle);
    void WriteAutoSNRule(const QString& key, const QString& snPre, int ruleStyle);

    // HKCU\<Root>\SmsOption\<user>: one account-book user's gateway
    // settings. Read is false when none were saved.
    bool ReadSmsOption(const QString& user, TSmsOption& option);
    void WriteSmsOption(const QString& user, const TSmsOption& option);

    // HKCU\<Root>\PrintTitle: the custom title of a printed list.
    void WritePrintTitle(const QString& name, const QString& title);

private:
    QString key(const QString& sub) const;
    QString m_root;
};

// The one option store of the run: null before start-up creates it and after
// the end of the run frees it.
TOption* Option();
// Start-up installs the store made at the program's registry root; the end
// of the run frees it by installing null.
void SetOption(std::unique_ptr<TOption> option);
