#include <ctime>

#include <gtest/gtest.h>

#include "db/DbTypes.h"
#include "db/SqlLexer.h"
#include "db/StatementShape.h"
#include "db/StatementTranslator.h"

namespace TranslatorTestFile {

using namespace plat::db;

namespace {

struct Case {
    const char* name;
    const char* in;
    const char* out;  // commands, one per line
};

// Every SQL Server form the system's statements use, and what SQLite runs.
const Case kCases[] = {
    {"plain statement unchanged", "select IID From EWare where Status=0", "select IID From EWare where Status=0"},
    {"top 1", "select top 1 IID,PathIID From ECustFolder Where IID='{A}' ",
     "select IID,PathIID From ECustFolder Where IID='{A}' LIMIT 1"},
    {"top keeps case of the rest", "Select Top 1 IID From EProvider", "Select IID From EProvider LIMIT 1"},
    {"distinct top", "select  DISTINCT top 3 EmployeeName From V_Order order by EmployeeName",
     "select  DISTINCT EmployeeName From V_Order order by EmployeeName LIMIT 3"},
    {"top with order by", "select top 1 EstablishTime From P_Period order by EstablishTime desc",
     "select EstablishTime From P_Period order by EstablishTime desc LIMIT 1"},
    {"top in a sub-query", "select Count(1) From V_X where VrDate>(select top 1 EstablishTime From P_Period where IID='{A}')",
     "select Count(1) From V_X where VrDate>(select EstablishTime From P_Period where IID='{A}' LIMIT 1)"},
    {"top in sub-query with order and outer top",
     "select top 2 a from t where b in (select top 5 b from u order by c) order by a",
     "select a from t where b in (select b from u order by c LIMIT 5) order by a LIMIT 2"},
    {"top in parentheses", "select top (10) * from t", "select * from t LIMIT 10"},
    {"top ended by semicolon", "Select top 1 UserName From LNewLog Where VIID='{A}';",
     "Select UserName From LNewLog Where VIID='{A}' LIMIT 1"},
    {"isnull", "select (isNULL(InNum,0)+isNull(PriorNum,0)=0) from P", "select (ifnull(InNum,0)+ifnull(PriorNum,0)=0) from P"},
    {"datediff day", "select DateDiff(d,ModifiedTime,getdate()) from Audit where IID='{A}' ",
     "select DateDiff('d',ModifiedTime,getdate()) from Audit where IID='{A}'"},
    {"datediff minute", "Select Sum(DATEDIFF(mi,EstablishTime,LastOnlineTime)) From LLoginLog",
     "Select Sum(DATEDIFF('mi',EstablishTime,LastOnlineTime)) From LLoginLog"},
    {"dateadd", "select 1 where (EstablishTime>DATEADD(day,-1,getdate()))",
     "select 1 where (EstablishTime>DATEADD('day',-1,getdate()))"},
    {"dbo prefix", "Select dbo.Fn_QueryWare_MoveAvgPrice('{A}');", "Select Fn_QueryWare_MoveAvgPrice('{A}')"},
    {"master.dbo prefix", "SELECT Count(1)  FROM master.dbo.sysprocesses WHERE cast(context_info as uniqueidentifier)='{A}'",
     "SELECT Count(1)  FROM (SELECT IID AS context_info, LastOnlineTime AS last_batch FROM LLoginLog WHERE Online=1 AND "
     "LastOnlineTime>=strftime('%Y-%m-%d %H:%M:%f','now','localtime','-120 seconds') AND "
     "LastOnlineTime<=strftime('%Y-%m-%d %H:%M:%f','now','localtime','+120 seconds')) sysprocesses WHERE cast(context_info as TEXT)='{A}'"},
    {"cast nvarchar concatenation",
     "update  V_InStoreRoom set ModifiedTime=getdate(),WareAmount =\t12.5,Comments =cast(Comments as nvarchar(4000))+\t'x' Where IID='{A}';",
     "update  V_InStoreRoom set ModifiedTime=getdate(),WareAmount =\t12.5,Comments =coalesce(cast(Comments as TEXT),'')||\t'x' Where IID='{A}'"},
    {"cast without concatenation", "select cast(SN as varchar(20)) from t", "select cast(SN as TEXT) from t"},
    {"guid escape", "select 1 where IID={guid '{A1}'}", "select 1 where IID='{A1}'"},
    {"convert datetime", "select 1 where d=CONVERT(DATETIME,'2010-03-03 09:05:07.250',120)",
     "select 1 where d='2010-03-03 09:05:07.250'"},
    {"binary literal", "update DbValue set BinValue=0x0A1b where IID='{A}';", "update DbValue set BinValue=X'0A1B' where IID='{A}'"},
    {"empty binary literal", "update DbValue set BinValue=0x where IID='{A}';", "update DbValue set BinValue=X'' where IID='{A}'"},
    {"unicode literal", "select 1 where n=N'张三'", "select 1 where n='张三'"},
    {"table function without arguments",
     "select IID From Fn_SaleOutStoreRoom() Fn_SaleOutStoreRoom where Status>=0",
     "select IID From Fn_SaleOutStoreRoom Fn_SaleOutStoreRoom where Status>=0"},
    {"table function of a period reads the period's rows of its view",
     "select * From Fn_Rpt_Period('{A}') Fn_Rpt_Period order by Freqency  asc",
     "select * From (select * from Fn_Rpt_Period where PeriodIID='{A}') Fn_Rpt_Period order by Freqency  asc"},
    {"a function with an argument outside from stays", "select Fn_QueryWare_MoveAvgPrice('{A}')",
     "select Fn_QueryWare_MoveAvgPrice('{A}')"},
    {"transaction wrapper",
     "SET XACT_ABORT ON\r\nBEGIN TRAN\r\ninsert into T(a) values ('x');\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF",
     "BEGIN IMMEDIATE\ninsert into T(a) values ('x')\nCOMMIT"},
    {"statements without semicolons split at line starts",
     "SET XACT_ABORT ON\r\nBEGIN TRAN\r\ninsert into T(a) values (1)\r\nupdate T set a=2\r\ndelete From T where a=3\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF",
     "BEGIN IMMEDIATE\ninsert into T(a) values (1)\nupdate T set a=2\ndelete From T where a=3\nCOMMIT"},
    {"wrapper lines end their statements",
     "SET XACT_ABORT ON\r\nBEGIN TRAN\r\nselect 1\r\n-- note\r\nCREATE TABLE X (a)\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF\r\nselect 2",
     "BEGIN IMMEDIATE\nselect 1\r\n-- note\r\nCREATE TABLE X (a)\nCOMMIT\nselect 2"},
    {"set inside update is no statement start", "update T\r\nset a=1\r\nwhere b=2", "update T\r\nset a=1\r\nwhere b=2"},
    {"insert select across lines", "insert into T(a)\r\nselect top 1 a from U", "insert into T(a)\r\nselect a from U LIMIT 1"},
    {"exec with named argument", "Exec   dbo.Pro_Build_Period @PeriodIID='{A}'", "CALL Pro_Build_Period(@PeriodIID='{A}')"},
    {"exec without arguments", "Exec Pro_Cancel_Period", "CALL Pro_Cancel_Period()"},
    {"exec with several arguments", "EXECUTE P @a=1, @b=-2.5, @c=NULL, @d='it''s'",
     "CALL P(@a=1, @b=-2.5, @c=NULL, @d='it''s')"},
    {"exec inside a batch",
     "SET XACT_ABORT ON\r\nBEGIN TRAN\r\nExec   dbo.Pro_Build_Period @PeriodIID='{A}'\r\ninsert into P_Period(IID) values ('{A}');\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF",
     "BEGIN IMMEDIATE\nCALL Pro_Build_Period(@PeriodIID='{A}')\ninsert into P_Period(IID) values ('{A}')\nCOMMIT"},
    {"getdate and now stay", "update T set m=getdate(), n=now()", "update T set m=getdate(), n=now()"},
    {"unlikely stays", "select a from T where unlikely(PeriodIID='{A}')", "select a from T where unlikely(PeriodIID='{A}')"},
    {"brackets stay", "insert into LLoginLog(IID,[Action],[Client],[Online]) values ('{A}','x','y',1);",
     "insert into LLoginLog(IID,[Action],[Client],[Online]) values ('{A}','x','y',1)"},
    // Nothing inside a literal, a quoted name or a comment is SQL.
    {"literal with keywords", "insert into T(c) values ('select top 1 x; isnull(a,b) dbo.x 0xFF {guid ''y''}')",
     "insert into T(c) values ('select top 1 x; isnull(a,b) dbo.x 0xFF {guid ''y''}')"},
    {"semicolon in literal does not split", "insert into T(c) values ('a;b');insert into T(c) values ('c')",
     "insert into T(c) values ('a;b')\ninsert into T(c) values ('c')"},
    {"line start keyword inside literal", "insert into T(c) values ('x\r\ndelete from T\r\nCOMMIT TRAN')",
     "insert into T(c) values ('x\r\ndelete from T\r\nCOMMIT TRAN')"},
    {"comment keeps its text", "select a -- top 1 ; delete\r\nfrom t", "select a -- top 1 ; delete\r\nfrom t"},
    {"quoted name with keywords", "select [top 1] from t", "select [top 1] from t"},
    {"look-alike quote is no quote", "select 1 where c=\xE2\x80\x99x", "select 1 where c=\xE2\x80\x99x"},
    {"template without blank before where",
     "update V set Cust_LinkMan_Phone='1'where IID= '{A}';", "update V set Cust_LinkMan_Phone='1'where IID= '{A}'"},
    {"empty statements vanish", ";;\r\n;  ", ""},
    {"what surrounds a plain statement goes", "\r\n  /* lead */ update T set a='x' where b=2 -- tail\n;",
     "update T set a='x' where b=2"},
    {"context info marks nothing", "SET CONTEXT_INFO 0x33221100554477668899AABBCCDDEEFF", ""},
    {"context info among statements",
     "select 1\r\nSET CONTEXT_INFO 0x33221100554477668899AABBCCDDEEFF\r\nselect 2", "select 1\nselect 2"},
    {"dollar is no quote here", "select '$$' || x$$ from t", "select '$$' || x$$ from t"},
    {"row count of the latest change", "insert into G(C) select case when @@ROWCOUNT=1 then 0 end;select '@@ROWCOUNT'",
     "insert into G(C) select case when changes()=1 then 0 end\nselect '@@ROWCOUNT'"},
    // SQLite ends a "--" comment at a line feed only: what follows a lone
    // carriage return is comment for it, so it is comment here too.
    {"comment ended by a carriage return alone", "select a from t -- x\rwhere b=1; select top 2 c from u",
     "select a from t"},
    {"adjacent unicode literals stay apart", "select N'a'N'b'", "select 'a' 'b'"},
    // A trigger is one statement: its head names statements it is no start
    // of, and its body's statements end only with the body.
    {"trigger with its body is one statement",
     "CREATE TRIGGER R AFTER UPDATE OF a ON T\r\nWHEN NEW.a IS NOT NULL\r\nBEGIN\r\n"
     "insert into U(b) select case when NEW.a>0 then 1 else 0 end;\r\ndelete from V;\r\nEND;\r\nselect 1",
     "CREATE TRIGGER R AFTER UPDATE OF a ON T\r\nWHEN NEW.a IS NOT NULL\r\nBEGIN\r\n"
     "insert into U(b) select case when NEW.a>0 then 1 else 0 end;\r\ndelete from V;\r\nEND\nselect 1"},
    {"literal after a converted date stays apart", "select CONVERT(DATETIME,'2010-03-03',120)'x'",
     "select '2010-03-03' 'x'"},
    {"literal after a guid escape stays apart", "select {guid '{A}'}N'b'", "select '{A}' 'b'"},    // The edges that differ by engine (the rest: kBothEnginesCases).
    {"quoted names of every kind", "select [a b], [x]]y], \"q\"\"r\", `s``t` from T where [c",
     "select [a b], [x]]y], \"q\"\"r\", `s``t` from T where [c"},
    {"row count in any case across statements", "insert into G(C) select @@ROWCOUNT;update T set a=1\r\ninsert into G(C) select @@RowCount+1",
     "insert into G(C) select changes()\nupdate T set a=1\ninsert into G(C) select changes()+1"},
    {"binary literal with a capital X", "select 0X1f", "select X'1F'"},
};

// A case's name as a test name: letters and digits, the rest "_".
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}

class TranslatorTable : public ::testing::TestWithParam<Case> {};

TEST_P(TranslatorTable, TranslatesForSqlite)
{
    const Case& c = GetParam();
    EXPECT_EQ(StatementTranslator::describe(StatementTranslator::translateSqlite(QString::fromUtf8(c.in))).toStdString(),
              std::string(c.out));
}

INSTANTIATE_TEST_SUITE_P(Cases, TranslatorTable, ::testing::ValuesIn(kCases), caseName);

// The same forms for PostgreSQL: what differs, and what must not.
const Case kPostgresCases[] = {
    {"plain statement unchanged", "select IID From EWare where Status=0", "select IID From EWare where Status=0"},
    {"top 1", "select top 1 IID,PathIID From ECustFolder Where IID='{A}' ",
     "select IID,PathIID From ECustFolder Where IID='{A}' LIMIT 1"},
    {"top in sub-query with order and outer top",
     "select top 2 a from t where b in (select top 5 b from u order by c) order by a",
     "select a from t where b in (select b from u order by c LIMIT 5) order by a LIMIT 2"},
    {"isnull", "select (isNULL(InNum,0)+isNull(PriorNum,0)=0) from P", "select (coalesce(InNum,0)+coalesce(PriorNum,0)=0) from P"},
    {"datediff day", "select DateDiff(d,ModifiedTime,getdate()) from Audit where IID='{A}' ",
     "select DateDiff('d',ModifiedTime,getdate()) from Audit where IID='{A}'"},
    {"dateadd", "select 1 where (EstablishTime>DATEADD(day,-1,getdate()))",
     "select 1 where (EstablishTime>DATEADD('day',-1,getdate()))"},
    {"dbo prefix", "Select dbo.Fn_QueryWare_MoveAvgPrice('{A}');", "Select Fn_QueryWare_MoveAvgPrice('{A}')"},
    {"table function of a period is the function", "select * From Fn_Rpt_Period('{A}') Fn_Rpt_Period",
     "select * From Fn_Rpt_Period('{A}') Fn_Rpt_Period"},
    {"live sessions",
     "SELECT Count(1)  FROM master.dbo.sysprocesses WHERE cast(context_info as uniqueidentifier)='{A}'",
     "SELECT Count(1)  FROM (SELECT * FROM pg_stat_activity WHERE datname = current_database()) sysprocesses WHERE "
     "(CASE WHEN application_name ~ '^\\{[0-9A-Fa-f-]{36}\\}$' THEN application_name::uuid END)='{A}'"},
    {"live sessions under an alias", "select count(1) from master.dbo.sysprocesses p where p.spid>0",
     "select count(1) from (SELECT * FROM pg_stat_activity WHERE datname = current_database()) p where p.spid>0"},
    {"last batch of a session",
     "SELECT last_batch  FROM master.dbo.sysprocesses WHERE cast(context_info as uniqueidentifier)='{A}'",
     "SELECT date_trunc('milliseconds', state_change::timestamp)  FROM (SELECT * FROM pg_stat_activity WHERE datname = current_database()) "
     "sysprocesses WHERE (CASE WHEN application_name ~ '^\\{[0-9A-Fa-f-]{36}\\}$' THEN application_name::uuid END)='{A}'"},
    {"context info becomes the application name", "SET CONTEXT_INFO 0x33221100554477668899AABBCCDDEEFF",
     "SET application_name = '{00112233-4455-6677-8899-AABBCCDDEEFF}'"},
    {"short context info is padded", "SET CONTEXT_INFO 0x01", "SET application_name = '{00000001-0000-0000-0000-000000000000}'"},
    {"cast nvarchar concatenation",
     "update  V_InStoreRoom set ModifiedTime=getdate(),Comments =cast(Comments as nvarchar(4000))+\t'x' Where IID='{A}';",
     "update  V_InStoreRoom set ModifiedTime=getdate(),Comments =coalesce(cast(Comments as TEXT),'')||\t'x' Where IID='{A}'"},
    {"cast uniqueidentifier", "select cast(StrValue as uniqueidentifier) from DbValue", "select cast(StrValue as uuid) from DbValue"},
    {"guid escape", "select 1 where IID={guid '{A1}'}", "select 1 where IID='{A1}'"},
    {"convert datetime", "select 1 where d=CONVERT(DATETIME,'2010-03-03 09:05:07.250',120)",
     "select 1 where d=TIMESTAMP '2010-03-03 09:05:07.250'"},
    {"binary literal", "update DbValue set BinValue=0x0A1b where IID='{A}';",
     "update DbValue set BinValue='\\x0A1B'::bytea where IID='{A}'"},
    {"empty binary literal", "update DbValue set BinValue=0x where IID='{A}';", "update DbValue set BinValue='\\x'::bytea where IID='{A}'"},
    {"unicode literal", "select 1 where n=N'张三'", "select 1 where n='张三'"},
    {"bracketed names are the lower-case names",
     "insert into LLoginLog(IID,[Action],[Client],[Online]) values ('{A}','x','y',1);",
     "insert into LLoginLog(IID,\"action\",\"client\",\"online\") values ('{A}','x','y',1)"},
    {"bracketed name with quote", "select [a\"b]]c] from t", "select \"a\"\"b]c\" from t"},
    {"now is getdate", "update T set m=getdate(), n=now()", "update T set m=getdate(), n=getdate()"},
    {"now as a name stays", "select now from t", "select now from t"},
    {"unlikely is the condition alone", "update T set p=NULL where unlikely(PeriodIID='{A}') and unlikely (q is NULL)",
     "update T set p=NULL where (PeriodIID='{A}') and  (q is NULL)"},
    {"unlikely as a name stays", "select unlikely from t", "select unlikely from t"},
    {"table function without arguments", "select IID From Fn_SaleOutStoreRoom() Fn_SaleOutStoreRoom where Status>=0",
     "select IID From Fn_SaleOutStoreRoom Fn_SaleOutStoreRoom where Status>=0"},
    {"transaction wrapper",
     "SET XACT_ABORT ON\r\nBEGIN TRAN\r\ninsert into T(a) values ('x');\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF",
     "BEGIN\ninsert into T(a) values ('x')\nCOMMIT"},
    {"exec inside a batch",
     "SET XACT_ABORT ON\r\nBEGIN TRAN\r\nExec   dbo.Pro_Build_Period @PeriodIID='{A}'\r\ninsert into P_Period(IID) values ('{A}');\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF",
     "BEGIN\nCALL Pro_Build_Period(@PeriodIID='{A}')\ninsert into P_Period(IID) values ('{A}')\nCOMMIT"},
    {"literal with keywords", "insert into T(c) values ('select top 1 x; isnull(a,b) dbo.x 0xFF now() [x] {guid ''y''}')",
     "insert into T(c) values ('select top 1 x; isnull(a,b) dbo.x 0xFF now() [x] {guid ''y''}')"},
    {"backslash is an ordinary character", "insert into T(c) values ('a\\'';select 1 --')",
     "insert into T(c) values ('a\\'';select 1 --')"},
    {"semicolon in literal does not split", "insert into T(c) values ('a;b');insert into T(c) values ('c')",
     "insert into T(c) values ('a;b')\ninsert into T(c) values ('c')"},
    // Function bodies of the schema: one literal, nothing inside rewritten.
    {"dollar-quoted body is one literal",
     "CREATE FUNCTION f() RETURNS int LANGUAGE sql AS $$select top 1 x; isnull(a,b)$$;\r\nselect 1",
     "CREATE FUNCTION f() RETURNS int LANGUAGE sql AS $$select top 1 x; isnull(a,b)$$\nselect 1"},
    {"tagged dollar quote", "select $fn$ a $$ b; $fn$ ; select 2", "select $fn$ a $$ b; $fn$\nselect 2"},
    {"trigger without a body ends at its semicolon",
     "CREATE TRIGGER R AFTER INSERT OR DELETE ON T\r\n    FOR EACH ROW\r\nEXECUTE FUNCTION f();\r\ndelete from T",
     "CREATE TRIGGER R AFTER INSERT OR DELETE ON T\r\n    FOR EACH ROW\r\nEXECUTE FUNCTION f()\ndelete from T"},
    // PostgreSQL has no function for it: the engine writes the number in.
    {"row count of the latest change", "insert into G(C) select case when @@rowcount=1 then 0 end;select '@@ROWCOUNT'",
     "insert into G(C) select case when <rows>=1 then 0 end\nselect '@@ROWCOUNT'"},
    {"row count twice, after a wide character", "select '张' , @@ROWCOUNT+@@ROWCOUNT",
     "select '张' , <rows>+<rows>"},
    // PostgreSQL ends a "--" comment at a carriage return as well.
    {"comment ended by a carriage return alone", "select a from t -- x\rwhere b=1; select top 2 c from u",
     "select a from t -- x\rwhere b=1\nselect c from u LIMIT 2"},
    {"adjacent unicode literals stay apart", "select N'a'N'b'", "select 'a' 'b'"},
    // The edges that differ by engine (the rest: kBothEnginesCases).
    {"quoted names of every kind", "select [a b], [x]]y], \"q\"\"r\", `s``t` from T where [c",
     "select \"a b\", \"x]y\", \"q\"\"r\", `s``t` from T where \"c\""},
    {"row count in any case across statements", "insert into G(C) select @@ROWCOUNT;update T set a=1\r\ninsert into G(C) select @@RowCount+1",
     "insert into G(C) select <rows>\nupdate T set a=1\ninsert into G(C) select <rows>+1"},
    {"binary literal with a capital X", "select 0X1f", "select '\\x1F'::bytea"},
    {"tagged body beside positional marks",
     "CREATE FUNCTION f() RETURNS int AS $body$ select top 1 $$x$$; $body$ LANGUAGE sql;\r\nselect $1, $ 2, x$y from T",
     "CREATE FUNCTION f() RETURNS int AS $body$ select top 1 $$x$$; $body$ LANGUAGE sql\nselect $1, $ 2, x$y from T"},
    {"open dollar quote runs to the end", "select $$never closed; select top 1 a", "select $$never closed; select top 1 a"},
};

class PostgresTranslatorTable : public ::testing::TestWithParam<Case> {};

TEST_P(PostgresTranslatorTable, TranslatesForPostgres)
{
    const Case& c = GetParam();
    EXPECT_EQ(StatementTranslator::describe(StatementTranslator::translatePostgres(QString::fromUtf8(c.in)), SqlTarget::Postgres).toStdString(),
              std::string(c.out));
}

INSTANTIATE_TEST_SUITE_P(Cases, PostgresTranslatorTable, ::testing::ValuesIn(kPostgresCases), caseName);

// Edges of reading the text, the same on both engines: quotes doubled at a
// literal's ends, forms left open to the end of the batch, comments inside a
// statement, keywords in any case beside names beyond ASCII, and words that
// only begin like keywords.
const Case kBothEnginesCases[] = {
    {"doubled quotes at a literal's ends", "insert into T(a,b) values ('it''s','''');select top 1 a from T where b=''''",
     "insert into T(a,b) values ('it''s','''')\nselect a from T where b='''' LIMIT 1"},
    {"open literal runs to the end", "insert into T(a) values ('x'''';select 1", "insert into T(a) values ('x'''';select 1"},
    {"unicode literal forms", "select n'a''b', Name, N'', NN'x' from T", "select 'a''b', Name, '', NN'x' from T"},
    {"comments inside a statement", "select a/*top 1*/from T/**/where b=1-2 -- isnull(a,b)\r\nand c=3/4",
     "select a/*top 1*/from T/**/where b=1-2 -- isnull(a,b)\r\nand c=3/4"},
    {"open comment runs to the end", "select a from T /* never closed; select top 1 b", "select a from T"},
    {"trigger body with nested case",
     "CREATE TRIGGER R AFTER INSERT ON T\r\nBEGIN\r\nupdate U set a=case when NEW.b=1 then (case NEW.c when 2 then 3 end) else 0 end;\r\n"
     "insert into V(a) values (1);\r\nEND;\r\ninsert into W(a) select top 1 a from U",
     "CREATE TRIGGER R AFTER INSERT ON T\r\nBEGIN\r\nupdate U set a=case when NEW.b=1 then (case NEW.c when 2 then 3 end) else 0 end;\r\n"
     "insert into V(a) values (1);\r\nEND\ninsert into W(a) select a from U LIMIT 1"},
    {"guid escape with blanks, and one without a literal", "select {guid '{A}'}, { guid 'b' }, {guid 1} from T",
     "select '{A}', 'b', {guid 1} from T"},
    {"keywords in any case beside names beyond ASCII",
     "SeLeCt ToP 2 名称 FROM 表 where 名称=N'张''三' and a=.5 and b=1.5E-3 and c=1e3 and e=12abc",
     "SeLeCt 名称 FROM 表 where 名称='张''三' and a=.5 and b=1.5E-3 and c=1e3 and e=12abc LIMIT 2"},
    {"a claim on a resource for the transaction",
     "Exec sp_getapplock @Resource='sn|v_x|202612', @LockMode='Exclusive';\r\nEXEC SP_GETAPPLOCK N'Stock|A'\r\n"
     "Exec sp_getapplock @Resource='loginlog', @LockMode='shared';\r\ninsert into T(a) values (1)",
     "LOCK sn|v_x|202612\nLOCK Stock|A\nLOCK SHARED loginlog\ninsert into T(a) values (1)"},
    {"words that only begin like keywords",
     "select topx, selectx, isnullx(a), nowx(), Fn_Rpt_Period_Amount_Summary from Fn_Rpt_Period_Amount_Summary() where #t=@a "
     "and x$y=1",
     "select topx, selectx, isnullx(a), nowx(), Fn_Rpt_Period_Amount_Summary from Fn_Rpt_Period_Amount_Summary where #t=@a "
     "and x$y=1"},
};

class BothEnginesTranslatorTable : public ::testing::TestWithParam<Case> {};

TEST_P(BothEnginesTranslatorTable, TranslatesAlikeForBothEngines)
{
    const Case& c = GetParam();
    for (SqlTarget target : {SqlTarget::Sqlite, SqlTarget::Postgres}) {
        SCOPED_TRACE(target == SqlTarget::Postgres ? "PostgreSQL" : "SQLite");
        EXPECT_EQ(StatementTranslator::describe(StatementTranslator::translate(target, QString::fromUtf8(c.in)), target).toStdString(),
                  std::string(c.out));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BothEnginesTranslatorTable, ::testing::ValuesIn(kBothEnginesCases), caseName);

// Deep nesting of the forms whose rewrite looks at the whole parenthesis
// translates in linear time: thousands of levels in well under a second
// (these run on the user interface's thread).
qint64 threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

TEST(Translator, DeeplyNestedStatementsTranslateInLinearTime)
{
    const int levels = 4000;
    const struct {
        const char* open;
        const char* close;
    } forms[] = {{"cast(", " as nvarchar(10))"}, {"(select top 1 ", ")"}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.open);
        QString sql = QStringLiteral("select ");
        for (int i = 0; i < levels; ++i) sql += QString::fromLatin1(form.open);
        sql += QStringLiteral("x");
        for (int i = 0; i < levels; ++i) sql += QString::fromLatin1(form.close);
        // The processor time of this thread: a machine busy with other work
        // stretches the wall clock, not the work the translation does.
        const qint64 before = threadCpuMs();
        for (SqlTarget target : {SqlTarget::Sqlite, SqlTarget::Postgres}) {
            const TranslatedBatch batch = StatementTranslator::translate(target, sql);
            ASSERT_EQ(batch.commands.size(), 1);
        }
        EXPECT_LT(threadCpuMs() - before, 3000);
    }
}

TEST(Translator, ContextInfoWithoutBytesIsRefused)
{
    EXPECT_THROW(StatementTranslator::translatePostgres(QStringLiteral("SET CONTEXT_INFO @x")), DbError);
    EXPECT_THROW(StatementTranslator::translateSqlite(QStringLiteral("SET CONTEXT_INFO @x")), DbError);
}

TEST(Translator, EachEngineHasItsOwnCache)
{
    StatementTranslator::clearCache();
    const QString sql = QStringLiteral("select isnull(a,0) from t");
    EXPECT_NE(StatementTranslator::forSqlite(sql).get(), StatementTranslator::forPostgres(sql).get());
    EXPECT_EQ(StatementTranslator::describe(*StatementTranslator::forPostgres(sql), SqlTarget::Postgres),
              QStringLiteral("select coalesce(a,0) from t"));
    EXPECT_EQ(StatementTranslator::cacheSize(), 2);
}

TEST(Translator, ExecWithUnreadableArgumentIsRefused)
{
    EXPECT_THROW(StatementTranslator::translateSqlite(QStringLiteral("Exec P @a=(select 1)")), DbError);
}

// A claim the engines cannot keep as written is refused, not taken for
// another: an update or intent hold, a session-long one, a parameter they
// do not know, no resource.
TEST(Translator, AResourceClaimOtherThanTheTransactionsExclusiveOrSharedOneIsRefused)
{
    for (const char* sql : {"Exec sp_getapplock @Resource='a', @LockMode='Update'",
                            "Exec sp_getapplock @Resource='a', @LockMode='IntentShared'",
                            "Exec sp_getapplock @Resource='a', @LockOwner='Session'",
                            "Exec sp_getapplock @Resource='a', @LockTimeout=0", "Exec sp_getapplock @LockMode='Exclusive'"}) {
        SCOPED_TRACE(sql);
        for (SqlTarget target : {SqlTarget::Sqlite, SqlTarget::Postgres})
            EXPECT_THROW(StatementTranslator::translate(target, QString::fromUtf8(sql)), DbError);
    }
}

TEST(Translator, CachesPerStatementText)
{
    StatementTranslator::clearCache();
    const QString sql = QStringLiteral("select top 1 a from t");
    auto first = StatementTranslator::forSqlite(sql);
    auto second = StatementTranslator::forSqlite(QString(sql.data(), sql.size()));  // same text, another string
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(StatementTranslator::cacheSize(), 1);
}

// A save's batch is a text of a shape met before that seldom comes again:
// it is not kept (a thousand kept save batches are megabytes of text);
// a text that does come again (a read repeated) is kept from then on.
TEST(Translator, ATextOfAShapeMetBeforeIsKeptOnceItComesAgain)
{
    StatementTranslator::clearCache();
    StatementTranslator::forPostgres(QStringLiteral("select a from t where b='x1'"));
    EXPECT_EQ(StatementTranslator::cacheSize(), 1);
    const QString again = QStringLiteral("select a from t where b='x2'");
    auto once = StatementTranslator::forPostgres(again);
    EXPECT_EQ(StatementTranslator::cacheSize(), 1);
    auto twice = StatementTranslator::forPostgres(again);
    EXPECT_EQ(StatementTranslator::cacheSize(), 2);
    EXPECT_EQ(StatementTranslator::forPostgres(again).get(), twice.get());
    EXPECT_EQ(StatementTranslator::describe(*once, SqlTarget::Postgres), StatementTranslator::describe(*twice, SqlTarget::Postgres));
}

// The text with other contents in each quoted literal and number: a batch
// of the same shape, as the next save of a voucher writes it.
QString otherLiterals(const QString& text, SqlTarget target)
{
    QString out;
    int copied = 0, n = 0;
    for (const Token& t : tokenizeSql(text, target == SqlTarget::Postgres)) {
        if (t.type != TokenType::String && t.type != TokenType::Number) continue;
        out += QStringView(text).mid(copied, t.pos - copied);
        ++n;
        out += t.type == TokenType::String ? QStringLiteral("'o''k %1'").arg(n) : QString::number(70 + n);
        copied = t.pos + t.len;
    }
    return out + text.mid(copied);
}

// A batch met before in another shape's text, or in the same shape with
// other literals, translates as a text never met: every case of the tables
// and the batches of a save, each met first as written, then with other
// literals (a number of "top", a literal the rules move or read, Exec's
// arguments and SET CONTEXT_INFO's bytes included).
TEST(Translator, ABatchOfAShapeMetBeforeTranslatesAsNewText)
{
    struct Table {
        const Case* cases;
        size_t size;
        QList<SqlTarget> targets;
    };
    const Case batches[] = {
        {"save batch",
         "SET XACT_ABORT ON\r\nBEGIN TRAN\r\ninsert into V(IID,SN,Amount,VrDate) values ('{A}','RK-01',12.5,"
         "CONVERT(DATETIME,'2026-08-03 00:00:00',120));\r\ninsert into R(IID,VIID,Qty) values ('{B}','{A}',3);\r\n"
         "insert into G(C) select @@ROWCOUNT+1 where isnull((select top 1 Qty From R where VIID='{A}'),0)>2;\r\n"
         "update V set Comments=cast(Comments as nvarchar(4000))+'x',Status=N'0' Where IID={guid '{A}'}\r\n"
         "Exec P_Check @VIID='{A}',@n=2,@m=-1.5\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF",
         nullptr},
        {"context info", "SET CONTEXT_INFO 0x0102030405060708090A0B0C0D0E0F10\r\nselect 1", nullptr},
    };
    const Table tables[] = {
        {kCases, std::size(kCases), {SqlTarget::Sqlite}},
        {kPostgresCases, std::size(kPostgresCases), {SqlTarget::Postgres}},
        {kBothEnginesCases, std::size(kBothEnginesCases), {SqlTarget::Sqlite, SqlTarget::Postgres}},
        {batches, std::size(batches), {SqlTarget::Sqlite, SqlTarget::Postgres}},
    };
    auto described = [](SqlTarget target, const QString& text, bool viaCache) {
        try {
            return StatementTranslator::describe(viaCache ? *StatementTranslator::cached(target, text)
                                                          : StatementTranslator::translate(target, text),
                                                 target);
        } catch (const DbError& e) {
            return QStringLiteral("refused: ") + e.message();
        }
    };
    for (const Table& table : tables)
        for (SqlTarget target : table.targets)
            for (size_t i = 0; i < table.size; ++i) {
                const Case& c = table.cases[i];
                SCOPED_TRACE(std::string(c.name) + (target == SqlTarget::Postgres ? " (PostgreSQL)" : " (SQLite)"));
                StatementTranslator::clearCache();
                const QString text = QString::fromUtf8(c.in);
                EXPECT_EQ(described(target, text, true), described(target, text, false));
                if (c.out) {
                    EXPECT_EQ(described(target, text, true).toStdString(), std::string(c.out));
                }
                const QString other = otherLiterals(text, target);
                EXPECT_EQ(described(target, other, true), described(target, other, false));
                EXPECT_EQ(StatementTranslator::shapeCount(), 1);
            }
}

// A statement the rules rewrite, in a batch of a shape met before, is not
// read again: it comes with its shape, each value this batch's own (or the
// rules' own text), and runs as text exactly as if it had been read anew.
// A literal the rules moved (a TOP count) that differs is rewritten anew.
TEST(Translator, RewrittenStatementsOfABatchMetBeforeTakeThisBatchsValues)
{
    struct Round {
        const char* id;
        const char* sn;  // as written
        const char* amount;
        const char* date;
        const char* top;
        const char* snValue;  // as bound
        bool insertShaped;    // the insert comes with its shape
        bool readShaped;      // the read comes with its shape
    };
    const Round rounds[] = {
        {"{A}", "'RK-01'", "12.5", "2026-08-03 00:00:00", "1", "RK-01", true, true},
        {"{B}", "'R''K 到货'", "922337203685.4775", "2027-01-31 23:59:59.997", "1", "R'K 到货", true, true},
        {"{C}", "''", "5000000000", "1999-02-28 00:00:00", "1", "", true, true},
        {"{D}", "'x'', 9)--'", "0.0001", "2026-02-01 00:00:00", "2", "x', 9)--", true, false},
        {"{E}", "NULL", "7", "2026-02-01 00:00:00", "1", nullptr, true, true},
        // A number after a sign is no value: it stays in the shape's text,
        // which serves only a batch with the same number there.
        {"{F}", "'RK-02'", "-2.5", "2026-02-01 00:00:00", "1", "RK-02", true, true},
        {"{G}", "'RK-03'", "-3.5", "2026-02-01 00:00:00", "1", "RK-03", false, true},
        {"{H}", "'RK-04'", "-2.5", "2026-02-03 00:00:00", "1", "RK-04", true, true},
    };
    StatementTranslator::clearCache();
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.id);
        const QString batch =
            QStringLiteral("BEGIN TRAN\r\ninsert into V(IID,SN,Amount,VrDate,Note,Qty) values ('%1',isnull(%2,''),%3,"
                           "CONVERT(DATETIME,'%4',120),N'x',isnull(0,1))\r\nCOMMIT TRAN\r\n"
                           "select top %5 IID From V where IID='%1' and isnull(Status,0)>=0")
                .arg(QString::fromUtf8(r.id), QString::fromUtf8(r.sn), QString::fromUtf8(r.amount), QString::fromUtf8(r.date),
                     QString::fromUtf8(r.top));
        const auto cached = StatementTranslator::forPostgres(batch);
        EXPECT_EQ(StatementTranslator::describe(*cached, SqlTarget::Postgres),
                  StatementTranslator::describe(StatementTranslator::translatePostgres(batch), SqlTarget::Postgres));
        ASSERT_EQ(cached->commands.size(), 4);
        const SqlCommand& insert = cached->commands[1];
        const SqlCommand& read = cached->commands[3];
        auto values = [](const SqlCommand& c) {
            QList<QByteArray> out;
            for (const ShapedValue& v : c.shape->values) out << v.value;
            return out;
        };
        if (r.insertShaped) {
            ASSERT_TRUE(insert.shape);
            QList<QByteArray> expected{r.id};
            if (r.snValue) expected << r.snValue;
            expected << "";
            if (r.amount[0] != '-') expected << r.amount;
            expected << r.date << "x" << "0" << "1";
            EXPECT_EQ(values(insert), expected);
            EXPECT_EQ(insert.shape->values[expected.size() - 4].kind, ShapedValue::Timestamp);
            // The shape is the statement's with its values bound.
            EXPECT_EQ(insert.shape->text, shapeStatement(insert.sql, SqlTarget::Postgres)->text);
        } else {
            EXPECT_FALSE(insert.shape);
        }
        if (r.readShaped) {
            ASSERT_TRUE(read.shape);
            EXPECT_EQ(values(read), (QList<QByteArray>{r.id, "0", "0"}));
            EXPECT_TRUE(read.shape->reads);
            EXPECT_TRUE(read.shape->text.endsWith("LIMIT 1")) << read.shape->text.toStdString();
        } else {
            EXPECT_FALSE(read.shape);
            EXPECT_TRUE(read.sql.endsWith("LIMIT 2")) << read.sql.toStdString();
        }
    }
    // NULL in place of a text and a sign are batches of other shapes; the
    // other TOP is one of the same shape.
    EXPECT_EQ(StatementTranslator::shapeCount(), 3);
}

TEST(Translator, CacheStaysBoundedAndKeepsStatementsInUse)
{
    StatementTranslator::clearCache();
    const QString hot = QStringLiteral("select 1");
    auto kept = StatementTranslator::forSqlite(hot);
    for (int i = 0; i < 3000; ++i) {
        StatementTranslator::forSqlite(QStringLiteral("select %1").arg(i + 2));
        if (i % 100 == 0) {
            EXPECT_EQ(StatementTranslator::forSqlite(hot).get(), kept.get());
        }
    }
    EXPECT_LE(StatementTranslator::cacheSize(), 1024);
}

}  // namespace

}  // namespace TranslatorTestFile
