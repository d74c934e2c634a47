-- Numbering: a voucher's number must still be free when the transaction
-- that saves the voucher commits. The saving batch inserts the count of
-- other rows holding the number here; any count but 0 breaks the check, so
-- the whole batch rolls back and the program draws the next number. The
-- row is deleted again in the same batch, so the table stays empty.
CREATE TABLE SNGuard (
    Taken ${INT} NOT NULL CHECK (Taken = 0)
);
