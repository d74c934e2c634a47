#pragma once

// A fresh account book per test, made by the schema routine in a private
// folder, and the data connection over it.

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "data/ConnectionBuilders.h"
#include "data/SQLSVRADOConn.h"
#include "schema/BookSchema.h"

class TestBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        address = QStringLiteral("LITE:") + dir.filePath(QStringLiteral("book.zelvo"));
        zelvo::schema::CreateAccountBook(address, {QStringLiteral("Test book")});
        conn = connect();
    }

    // A data connection as the program makes one: connection object opened,
    // then wrapped by the builder.
    ComPtr<ISqlAdoConn> connect()
    {
        auto ado = std::make_shared<TADOConnection>(address);
        ado->open();
        return TAdoMsSqlDataConnBuilder{QString(), ado, address}.Build();
    }

    int count(const QString& sql) { return conn->QueryValue(sql).toInt(); }

    QTemporaryDir dir;
    QString address;
    ComPtr<ISqlAdoConn> conn;
};
