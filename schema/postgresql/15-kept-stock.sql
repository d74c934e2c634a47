-- The triggers that keep RWareStock and RWareOpenIn (common/14-stock.sql):
-- each journal row adds its quantity to its ware's stock in its store room
-- (inbound, argument 'in') or takes it off (outbound); an inbound row no
-- closing has taken in yet adds itself to its ware's open part of the
-- moving average. A row removed undoes what it added; a row changed undoes
-- its old values and adds its new ones (a closing stamps PeriodIID: the row
-- leaves the open part). They run once per statement over the statement's
-- rows, summed per kept row: a closing that stamps a month of rows, or a
-- void of a long voucher, writes each kept row once. A change that leaves a
-- kept row's figures as they were (another column) writes nothing.
CREATE FUNCTION RWareStock_Keep() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    sign constant integer := CASE WHEN TG_ARGV[0] = 'in' THEN 1 ELSE -1 END;
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO RWareStock(WareIID,StoreRoomIID,Amount)
            SELECT WareIID, StoreRoomIID, sign * sum(Amount) FROM NewRows GROUP BY WareIID, StoreRoomIID
            ON CONFLICT (WareIID,StoreRoomIID) DO UPDATE SET Amount = RWareStock.Amount + EXCLUDED.Amount;
        IF sign = 1 THEN
            INSERT INTO RWareOpenIn(WareIID,Lines,Amount,AmountValue)
                SELECT WareIID, count(*), sum(Amount), sum(Amount * PerPrice) FROM NewRows
                WHERE PeriodIID IS NULL GROUP BY WareIID
                ON CONFLICT (WareIID) DO UPDATE SET Lines = RWareOpenIn.Lines + EXCLUDED.Lines,
                    Amount = RWareOpenIn.Amount + EXCLUDED.Amount,
                    AmountValue = RWareOpenIn.AmountValue + EXCLUDED.AmountValue;
        END IF;
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO RWareStock(WareIID,StoreRoomIID,Amount)
            SELECT WareIID, StoreRoomIID, -sign * sum(Amount) FROM OldRows GROUP BY WareIID, StoreRoomIID
            ON CONFLICT (WareIID,StoreRoomIID) DO UPDATE SET Amount = RWareStock.Amount + EXCLUDED.Amount;
        IF sign = 1 THEN
            INSERT INTO RWareOpenIn(WareIID,Lines,Amount,AmountValue)
                SELECT WareIID, -count(*), -sum(Amount), -sum(Amount * PerPrice) FROM OldRows
                WHERE PeriodIID IS NULL GROUP BY WareIID
                ON CONFLICT (WareIID) DO UPDATE SET Lines = RWareOpenIn.Lines + EXCLUDED.Lines,
                    Amount = RWareOpenIn.Amount + EXCLUDED.Amount,
                    AmountValue = RWareOpenIn.AmountValue + EXCLUDED.AmountValue;
        END IF;
    ELSE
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
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER TR_RWareIn_Stock_Ins AFTER INSERT ON RWareIn REFERENCING NEW TABLE AS NewRows
    FOR EACH STATEMENT EXECUTE FUNCTION RWareStock_Keep('in');
CREATE TRIGGER TR_RWareIn_Stock_Del AFTER DELETE ON RWareIn REFERENCING OLD TABLE AS OldRows
    FOR EACH STATEMENT EXECUTE FUNCTION RWareStock_Keep('in');
CREATE TRIGGER TR_RWareIn_Stock_Upd AFTER UPDATE ON RWareIn REFERENCING OLD TABLE AS OldRows NEW TABLE AS NewRows
    FOR EACH STATEMENT EXECUTE FUNCTION RWareStock_Keep('in');
CREATE TRIGGER TR_RWareOut_Stock_Ins AFTER INSERT ON RWareOut REFERENCING NEW TABLE AS NewRows
    FOR EACH STATEMENT EXECUTE FUNCTION RWareStock_Keep('out');
CREATE TRIGGER TR_RWareOut_Stock_Del AFTER DELETE ON RWareOut REFERENCING OLD TABLE AS OldRows
    FOR EACH STATEMENT EXECUTE FUNCTION RWareStock_Keep('out');
CREATE TRIGGER TR_RWareOut_Stock_Upd AFTER UPDATE ON RWareOut REFERENCING OLD TABLE AS OldRows NEW TABLE AS NewRows
    FOR EACH STATEMENT EXECUTE FUNCTION RWareStock_Keep('out');
