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
    INSERT INTO RWareStock(WareIID,StoreRoomIID,Amount) VALUES (r.WareIID, r.StoreRoomIID, sign * r.Amount)
        ON CONFLICT (WareIID,StoreRoomIID) DO UPDATE SET Amount = RWareStock.Amount + EXCLUDED.Amount;
    IF inbound AND r.PeriodIID IS NULL THEN
        INSERT INTO RWareOpenIn(WareIID,Lines,Amount,AmountValue)
            VALUES (r.WareIID, sign, sign * r.Amount, sign * (r.Amount * r.PerPrice))
            ON CONFLICT (WareIID) DO UPDATE SET Lines = RWareOpenIn.Lines + EXCLUDED.Lines,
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
    INSERT INTO RWareStock(WareIID,StoreRoomIID,Amount)
        SELECT WareIID, StoreRoomIID, sign * sum(Amount) FROM (
            SELECT WareIID, StoreRoomIID, Amount FROM NewRows
            UNION ALL
            SELECT WareIID, StoreRoomIID, -Amount FROM OldRows) d
        GROUP BY WareIID, StoreRoomIID HAVING sum(Amount) <> 0
        ON CONFLICT (WareIID,StoreRoomIID) DO UPDATE SET Amount = RWareStock.Amount + EXCLUDED.Amount;
    IF sign = 1 THEN
        INSERT INTO RWareOpenIn(WareIID,Lines,Amount,AmountValue)
            SELECT WareIID, sum(n), sum(Amount), sum(AmountValue) FROM (
                SELECT WareIID, 1 AS n, Amount, Amount * PerPrice AS AmountValue FROM NewRows WHERE PeriodIID IS NULL
                UNION ALL
                SELECT WareIID, -1, -Amount, -(Amount * PerPrice) FROM OldRows WHERE PeriodIID IS NULL) d
            GROUP BY WareIID HAVING sum(n) <> 0 OR sum(Amount) <> 0 OR sum(AmountValue) <> 0
            ON CONFLICT (WareIID) DO UPDATE SET Lines = RWareOpenIn.Lines + EXCLUDED.Lines,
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
