-- The database operations of vouchers and basic-data records: a command
-- changes a row only while it is as the user read it. The command's batch
-- first inserts here 1 minus the count of rows still holding the IID and the
-- ModifiedTime that were read; anything but 0 breaks the check, so the whole
-- batch rolls back and the user is told that someone else changed the row.
-- The row is deleted again in the same batch, so the table stays empty.
CREATE TABLE ChangeGuard (
    Changed ${INT} NOT NULL CHECK (Changed = 0)
);
