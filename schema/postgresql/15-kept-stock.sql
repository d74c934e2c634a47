-- The triggers that keep RWareStock and RWareOpenIn (common/14-stock.sql):
-- each journal row adds its quantity to its ware's stock in its store room
-- (inbound, argument 'in') or takes it off (outbound); an inbound row no
-- closing has taken in yet adds itself to its ware's open part of the
-- moving average. A row removed undoes what it added; a row changed undoes
-- its old values and adds its new ones (a closing stamps PeriodIID: the row
-- leaves the open part).
-- Rows written and removed are kept row by row: a post writes a few rows a
-- statement, and a trigger per statement would set its rows aside and plan
-- its sums anew each time. Changes run once per statement over the
-- statement's rows, summed per kept row: a closing stamps a month of rows
-- in one statement and writes each kept row once; a change that leaves a
-- kept row's figures as they were (another column) writes nothing.
-- Each session writes the rows of its own slot, its backend's process id
-- (no two live sessions share one): two transactions never write the same
-- kept row, so saves of the same wares neither wait nor deadlock on it.
-- The upserts are written out in the trigger's own language, whose plans
-- last the session.
CREATE FUNCTION RWareStock_Row() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    inbound constant boolean := TG_ARGV[0] = 'in';
    sign integer := CASE WHEN TG_ARGV[0] = 'in' THEN 1 ELSE -1 END;
    r record;
BEGIN
    IF TG_OP = 'INSERT' THEN
        r := NEW;
    ELSE
        r := OLD;
        sign := -sign;
    END IF;
    INSERT INTO RWareStock(WareIID,StoreRoomIID,Slot,Amount)
        VALUES (r.WareIID, r.StoreRoomIID, pg_backend_pid(), sign * r.Amount)
        ON CONFLICT (WareIID,StoreRoomIID,Slot) DO UPDATE SET Amount = RWareStock.Amount + EXCLUDED.Amount;
    IF inbound AND r.PeriodIID IS NULL THEN
        INSERT INTO RWareOpenIn(WareIID,Slot,Lines,Amount,AmountValue)
            VALUES (r.WareIID, pg_backend_pid(), sign, sign * r.Amount, sign * (r.Amount * r.PerPrice))
            ON CONFLICT (WareIID,Slot) DO UPDATE SET Lines = RWareOpenIn.Lines + EXCLUDED.Lines,
                Amount = RWareOpenIn.Amount + EXCLUDED.Amount,
                AmountValue = RWareOpenIn.AmountValue + EXCLUDED.AmountValue;
    END IF;
    RETURN NULL;
END
$$;
CREATE FUNCTION RWareStock_Change() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    sign constant integer := CASE WHEN TG_ARGV[0] = 'in' THEN 1 ELSE -1 END;
BEGIN
    INSERT INTO RWareStock(WareIID,StoreRoomIID,Slot,Amount)
        SELECT WareIID, StoreRoomIID, pg_backend_pid(), sign * sum(Amount) FROM (
            SELECT WareIID, StoreRoomIID, Amount FROM NewRows
            UNION ALL
            SELECT WareIID, StoreRoomIID, -Amount FROM OldRows) d
        GROUP BY WareIID, StoreRoomIID HAVING sum(Amount) <> 0
        ON CONFLICT (WareIID,StoreRoomIID,Slot) DO UPDATE SET Amount = RWareStock.Amount + EXCLUDED.Amount;
    IF sign = 1 THEN
        INSERT INTO RWareOpenIn(WareIID,Slot,Lines,Amount,AmountValue)
            SELECT WareIID, pg_backend_pid(), sum(n), sum(Amount), sum(AmountValue) FROM (
                SELECT WareIID, 1 AS n, Amount, Amount * PerPrice AS AmountValue FROM NewRows WHERE PeriodIID IS NULL
                UNION ALL
                SELECT WareIID, -1, -Amount, -(Amount * PerPrice) FROM OldRows WHERE PeriodIID IS NULL) d
            GROUP BY WareIID HAVING sum(n) <> 0 OR sum(Amount) <> 0 OR sum(AmountValue) <> 0
            ON CONFLICT (WareIID,Slot) DO UPDATE SET Lines = RWareOpenIn.Lines + EXCLUDED.Lines,
                Amount = RWareOpenIn.Amount + EXCLUDED.Amount,
                AmountValue = RWareOpenIn.AmountValue + EXCLUDED.AmountValue;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER TR_RWareIn_Stock_Ins AFTER INSERT OR DELETE ON RWareIn
    FOR EACH ROW EXECUTE FUNCTION RWareStock_Row('in');
CREATE TRIGGER TR_RWareIn_Stock_Upd AFTER UPDATE ON RWareIn REFERENCING OLD TABLE AS OldRows NEW TABLE AS NewRows
    FOR EACH STATEMENT EXECUTE FUNCTION RWareStock_Change('in');
CREATE TRIGGER TR_RWareOut_Stock_Ins AFTER INSERT OR DELETE ON RWareOut
    FOR EACH ROW EXECUTE FUNCTION RWareStock_Row('out');
CREATE TRIGGER TR_RWareOut_Stock_Upd AFTER UPDATE ON RWareOut REFERENCING OLD TABLE AS OldRows NEW TABLE AS NewRows
    FOR EACH STATEMENT EXECUTE FUNCTION RWareStock_Change('out');
-- The rows of sessions that have ended pile up, one set per session: a
-- fold moves the rows of every slot whose backend is gone into slot 0,
-- summed. It never waits for a live session: rows locked are skipped (a
-- new session given an ended one's process id writes that slot again), and
-- only one folder runs at a time (slot 0 is written by folds and the
-- upgrade alone); a second one returns at once. A session runs it as it
-- starts work on the book.
CREATE FUNCTION FoldKeptStock() RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF NOT pg_try_advisory_xact_lock(1515932465, 1) THEN
        RETURN;
    END IF;
    WITH gone AS (
        DELETE FROM RWareStock WHERE ctid IN (
            SELECT s.ctid FROM RWareStock s
            WHERE s.Slot <> 0 AND NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = s.Slot)
            FOR UPDATE SKIP LOCKED)
        RETURNING WareIID, StoreRoomIID, Amount)
    INSERT INTO RWareStock(WareIID,StoreRoomIID,Slot,Amount)
        SELECT WareIID, StoreRoomIID, 0, sum(Amount) FROM gone GROUP BY WareIID, StoreRoomIID
        ON CONFLICT (WareIID,StoreRoomIID,Slot) DO UPDATE SET Amount = RWareStock.Amount + EXCLUDED.Amount;
    WITH gone AS (
        DELETE FROM RWareOpenIn WHERE ctid IN (
            SELECT o.ctid FROM RWareOpenIn o
            WHERE o.Slot <> 0 AND NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = o.Slot)
            FOR UPDATE SKIP LOCKED)
        RETURNING WareIID, Lines, Amount, AmountValue)
    INSERT INTO RWareOpenIn(WareIID,Slot,Lines,Amount,AmountValue)
        SELECT WareIID, 0, sum(Lines), sum(Amount), sum(AmountValue) FROM gone GROUP BY WareIID
        ON CONFLICT (WareIID,Slot) DO UPDATE SET Lines = RWareOpenIn.Lines + EXCLUDED.Lines,
            Amount = RWareOpenIn.Amount + EXCLUDED.Amount,
            AmountValue = RWareOpenIn.AmountValue + EXCLUDED.AmountValue;
END
$$;
