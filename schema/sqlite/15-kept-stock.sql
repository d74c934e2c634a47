-- The triggers that keep RWareStock and RWareOpenIn (common/14-stock.sql):
-- each journal row adds its quantity to its ware's stock in its store room
-- (inbound) or takes it off (outbound); an inbound row no closing has taken
-- in yet adds itself to its ware's open part of the moving average. A row
-- removed undoes what it added; a row changed undoes its old values and
-- adds its new ones (a closing stamps PeriodIID: the row leaves the open
-- part). Quantities are rounded to four places at every step, so REAL
-- values that cancel out leave exactly 0. One writer at a time: every row
-- is of slot 0.
CREATE TRIGGER TR_RWareIn_Stock_Ins AFTER INSERT ON RWareIn
BEGIN
    INSERT INTO RWareStock(WareIID,StoreRoomIID,Amount) VALUES (NEW.WareIID,NEW.StoreRoomIID,round(NEW.Amount,4))
        ON CONFLICT(WareIID,StoreRoomIID,Slot) DO UPDATE SET Amount=round(Amount+excluded.Amount,4);
    INSERT INTO RWareOpenIn(WareIID,Lines,Amount,AmountValue)
        SELECT NEW.WareIID,1,round(NEW.Amount,4),NEW.Amount*NEW.PerPrice WHERE NEW.PeriodIID IS NULL
        ON CONFLICT(WareIID,Slot) DO UPDATE SET Lines=Lines+1,Amount=round(Amount+excluded.Amount,4),
            AmountValue=AmountValue+excluded.AmountValue;
END;
CREATE TRIGGER TR_RWareIn_Stock_Del AFTER DELETE ON RWareIn
BEGIN
    INSERT INTO RWareStock(WareIID,StoreRoomIID,Amount) VALUES (OLD.WareIID,OLD.StoreRoomIID,-round(OLD.Amount,4))
        ON CONFLICT(WareIID,StoreRoomIID,Slot) DO UPDATE SET Amount=round(Amount+excluded.Amount,4);
    INSERT INTO RWareOpenIn(WareIID,Lines,Amount,AmountValue)
        SELECT OLD.WareIID,-1,-round(OLD.Amount,4),-OLD.Amount*OLD.PerPrice WHERE OLD.PeriodIID IS NULL
        ON CONFLICT(WareIID,Slot) DO UPDATE SET Lines=Lines-1,Amount=round(Amount+excluded.Amount,4),
            AmountValue=AmountValue+excluded.AmountValue;
END;
CREATE TRIGGER TR_RWareIn_Stock_Upd AFTER UPDATE OF WareIID,StoreRoomIID,Amount ON RWareIn
WHEN OLD.WareIID IS NOT NEW.WareIID OR OLD.StoreRoomIID IS NOT NEW.StoreRoomIID OR OLD.Amount IS NOT NEW.Amount
BEGIN
    INSERT INTO RWareStock(WareIID,StoreRoomIID,Amount) VALUES (OLD.WareIID,OLD.StoreRoomIID,-round(OLD.Amount,4))
        ON CONFLICT(WareIID,StoreRoomIID,Slot) DO UPDATE SET Amount=round(Amount+excluded.Amount,4);
    INSERT INTO RWareStock(WareIID,StoreRoomIID,Amount) VALUES (NEW.WareIID,NEW.StoreRoomIID,round(NEW.Amount,4))
        ON CONFLICT(WareIID,StoreRoomIID,Slot) DO UPDATE SET Amount=round(Amount+excluded.Amount,4);
END;
CREATE TRIGGER TR_RWareIn_OpenIn_Upd AFTER UPDATE OF WareIID,Amount,PerPrice,PeriodIID ON RWareIn
WHEN OLD.WareIID IS NOT NEW.WareIID OR OLD.Amount IS NOT NEW.Amount OR OLD.PerPrice IS NOT NEW.PerPrice
    OR (OLD.PeriodIID IS NULL) IS NOT (NEW.PeriodIID IS NULL)
BEGIN
    INSERT INTO RWareOpenIn(WareIID,Lines,Amount,AmountValue)
        SELECT OLD.WareIID,-1,-round(OLD.Amount,4),-OLD.Amount*OLD.PerPrice WHERE OLD.PeriodIID IS NULL
        ON CONFLICT(WareIID,Slot) DO UPDATE SET Lines=Lines-1,Amount=round(Amount+excluded.Amount,4),
            AmountValue=AmountValue+excluded.AmountValue;
    INSERT INTO RWareOpenIn(WareIID,Lines,Amount,AmountValue)
        SELECT NEW.WareIID,1,round(NEW.Amount,4),NEW.Amount*NEW.PerPrice WHERE NEW.PeriodIID IS NULL
        ON CONFLICT(WareIID,Slot) DO UPDATE SET Lines=Lines+1,Amount=round(Amount+excluded.Amount,4),
            AmountValue=AmountValue+excluded.AmountValue;
END;
CREATE TRIGGER TR_RWareOut_Stock_Ins AFTER INSERT ON RWareOut
BEGIN
    INSERT INTO RWareStock(WareIID,StoreRoomIID,Amount) VALUES (NEW.WareIID,NEW.StoreRoomIID,-round(NEW.Amount,4))
        ON CONFLICT(WareIID,StoreRoomIID,Slot) DO UPDATE SET Amount=round(Amount+excluded.Amount,4);
END;
CREATE TRIGGER TR_RWareOut_Stock_Del AFTER DELETE ON RWareOut
BEGIN
    INSERT INTO RWareStock(WareIID,StoreRoomIID,Amount) VALUES (OLD.WareIID,OLD.StoreRoomIID,round(OLD.Amount,4))
        ON CONFLICT(WareIID,StoreRoomIID,Slot) DO UPDATE SET Amount=round(Amount+excluded.Amount,4);
END;
CREATE TRIGGER TR_RWareOut_Stock_Upd AFTER UPDATE OF WareIID,StoreRoomIID,Amount ON RWareOut
WHEN OLD.WareIID IS NOT NEW.WareIID OR OLD.StoreRoomIID IS NOT NEW.StoreRoomIID OR OLD.Amount IS NOT NEW.Amount
BEGIN
    INSERT INTO RWareStock(WareIID,StoreRoomIID,Amount) VALUES (OLD.WareIID,OLD.StoreRoomIID,round(OLD.Amount,4))
        ON CONFLICT(WareIID,StoreRoomIID,Slot) DO UPDATE SET Amount=round(Amount+excluded.Amount,4);
    INSERT INTO RWareStock(WareIID,StoreRoomIID,Amount) VALUES (NEW.WareIID,NEW.StoreRoomIID,-round(NEW.Amount,4))
        ON CONFLICT(WareIID,StoreRoomIID,Slot) DO UPDATE SET Amount=round(Amount+excluded.Amount,4);
END;
