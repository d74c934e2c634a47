#pragma once

// The two small records that turn what the program knows about an account
// book's server into live database objects: the connection string and
// connection object of a server book, and the data connection over an
// opened connection object.

#include <QString>

#include "interfaces/DataInterfaces.h"

struct TMsSqlTunnelBuilder {
    QString Server;
    QString Port;
    QString Database;
    QString AppName;
    QString Password;
    QString UserID;
    // 0 SQL Server login (over TCP/IP when Port is set), 1 Windows
    // integrated security, any other value a SQL Server login.
    int Kind = 0;

    // The connection string of the chosen form.
    QString ConnectionString() const;
    // A new connection object configured with it (not opened); nil when
    // configuring failed.
    TADOConnectionPtr Build() const;
    // Configures `connection` (a new one when it is nil) with the string;
    // one whose string already equals it, compared without case, is left as
    // it is. 0, or E_FAIL when configuring raised.
    static HRESULT Configure(const QString& connectionString, TADOConnectionPtr& connection);
};

struct TAdoMsSqlDataConnBuilder {
    QString Note;  // handed over; nothing reads it
    TADOConnectionPtr Connection;  // already open; shared, never freed by the data connection
    QString Address;  // the account-book address; the data connection's connection string

    // The data connection over Connection, receiving its events (the most
    // recently built data connection on one connection object gets them).
    ComPtr<ISqlAdoConn> Build() const;
};
