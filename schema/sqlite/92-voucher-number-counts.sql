-- The triggers that keep SNCount (common/02-numbering.sql): a number counts
-- while its voucher's status is one the numbering counts as live (every
-- status but the red voucher's counterpart, -4). A number's text before its
-- first dash is no count of its own when it is a year (four digits): every
-- day number begins so.
@voucher_tables
CREATE TRIGGER TR_${TABLE}_SNCount_Ins AFTER INSERT ON ${TABLE}
WHEN NEW.SN IS NOT NULL AND NEW.Status IN (-1,0,1,-3,-2,-5,-6)
BEGIN
    INSERT INTO SNCount(TableName,KeyKind,Prefix,Live) SELECT '${TABLE}','D',lower(substr(NEW.SN,1,10)),1
        WHERE length(NEW.SN)>=10 ON CONFLICT(TableName,KeyKind,Prefix) DO UPDATE SET Live=Live+1;
    INSERT INTO SNCount(TableName,KeyKind,Prefix,Live) SELECT '${TABLE}','M',lower(substr(NEW.SN,1,instr(NEW.SN,'-')-1)),1
        WHERE instr(NEW.SN,'-')>0 AND substr(NEW.SN,1,instr(NEW.SN,'-')-1) NOT GLOB '[0-9][0-9][0-9][0-9]' ON CONFLICT(TableName,KeyKind,Prefix) DO UPDATE SET Live=Live+1;
END;
CREATE TRIGGER TR_${TABLE}_SNCount_Del AFTER DELETE ON ${TABLE}
WHEN OLD.SN IS NOT NULL AND OLD.Status IN (-1,0,1,-3,-2,-5,-6)
BEGIN
    UPDATE SNCount SET Live=Live-1 WHERE TableName='${TABLE}' AND KeyKind='D' AND Prefix=lower(substr(OLD.SN,1,10))
        AND length(OLD.SN)>=10;
    UPDATE SNCount SET Live=Live-1 WHERE TableName='${TABLE}' AND KeyKind='M'
        AND Prefix=lower(substr(OLD.SN,1,instr(OLD.SN,'-')-1)) AND instr(OLD.SN,'-')>0 AND substr(OLD.SN,1,instr(OLD.SN,'-')-1) NOT GLOB '[0-9][0-9][0-9][0-9]';
END;
-- A number or status changed: the old number stops counting, the new one
-- counts. A post (draft to posted) changes neither count and does nothing.
CREATE TRIGGER TR_${TABLE}_SNCount_Upd AFTER UPDATE OF SN, Status ON ${TABLE}
WHEN OLD.SN IS NOT NEW.SN OR (OLD.Status IN (-1,0,1,-3,-2,-5,-6)) IS NOT (NEW.Status IN (-1,0,1,-3,-2,-5,-6))
BEGIN
    UPDATE SNCount SET Live=Live-1 WHERE TableName='${TABLE}' AND KeyKind='D' AND Prefix=lower(substr(OLD.SN,1,10))
        AND length(OLD.SN)>=10 AND OLD.Status IN (-1,0,1,-3,-2,-5,-6);
    UPDATE SNCount SET Live=Live-1 WHERE TableName='${TABLE}' AND KeyKind='M'
        AND Prefix=lower(substr(OLD.SN,1,instr(OLD.SN,'-')-1)) AND instr(OLD.SN,'-')>0 AND substr(OLD.SN,1,instr(OLD.SN,'-')-1) NOT GLOB '[0-9][0-9][0-9][0-9]' AND OLD.Status IN (-1,0,1,-3,-2,-5,-6);
    INSERT INTO SNCount(TableName,KeyKind,Prefix,Live) SELECT '${TABLE}','D',lower(substr(NEW.SN,1,10)),1
        WHERE length(NEW.SN)>=10 AND NEW.Status IN (-1,0,1,-3,-2,-5,-6)
        ON CONFLICT(TableName,KeyKind,Prefix) DO UPDATE SET Live=Live+1;
    INSERT INTO SNCount(TableName,KeyKind,Prefix,Live) SELECT '${TABLE}','M',lower(substr(NEW.SN,1,instr(NEW.SN,'-')-1)),1
        WHERE instr(NEW.SN,'-')>0 AND substr(NEW.SN,1,instr(NEW.SN,'-')-1) NOT GLOB '[0-9][0-9][0-9][0-9]' AND NEW.Status IN (-1,0,1,-3,-2,-5,-6)
        ON CONFLICT(TableName,KeyKind,Prefix) DO UPDATE SET Live=Live+1;
END;
@end
