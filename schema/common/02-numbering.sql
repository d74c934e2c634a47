-- Numbering: a voucher's number must still be free when the transaction
-- that saves the voucher commits. The saving batch inserts the count of
-- other rows holding the number here unless it is 0; any count but 0 breaks
-- the check, so the whole batch rolls back. A number the program drew is
-- drawn again inside the saving transaction, after the book's write lock,
-- so the check refuses only a number typed by the user that another
-- voucher holds. The table stays empty.
CREATE TABLE SNGuard (
    Taken ${INT} NOT NULL CHECK (Taken = 0)
);

-- The live numbers of every voucher table, counted by the two prefixes the
-- numbering asks for: "D", a number's first ten characters (the day
-- "YYYY-MM-DD" of day numbers), and "M", its text before the first "-"
-- (the month of month numbers). Each voucher table's triggers keep the
-- counts (file 92 of each engine), so drawing a number reads one row
-- instead of counting the day's numbers, which grew with every voucher of
-- the day. Prefixes are kept lowered: numbers are case-blind.
CREATE TABLE SNCount (
    TableName ${CITEXT} NOT NULL,
    KeyKind ${TEXT} NOT NULL,
    Prefix ${TEXT} NOT NULL,
    Live ${INT} NOT NULL,
    PRIMARY KEY (TableName, KeyKind, Prefix)
);
