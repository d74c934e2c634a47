-- The triggers that keep SNCount (common/02-numbering.sql): a number counts
-- while its voucher's status is one the numbering counts as live (every
-- status but the red voucher's counterpart, -4). A post (draft to posted)
-- changes neither count and does nothing. A number's text before its
-- first dash is no count of its own when it is a year (four digits): every
-- day number begins so, and that one row would make each save of a table's
-- day numbers wait for the one before until it commits.
-- The upserts are written out in the trigger's own language, whose plans
-- last the session: a SQL function called from it would be planned again
-- on every row.
CREATE FUNCTION SNCount_Change() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    live constant integer[] := ARRAY[-1,0,1,-3,-2,-5,-6];
    sn text;
    delta integer;
BEGIN
    FOR step IN 1..2 LOOP
        IF step = 1 THEN
            CONTINUE WHEN TG_OP = 'INSERT' OR OLD.SN IS NULL OR NOT (OLD.Status = ANY (live));
            sn := OLD.SN::text;
            delta := -1;
        ELSE
            CONTINUE WHEN TG_OP = 'DELETE' OR NEW.SN IS NULL OR NOT (NEW.Status = ANY (live));
            sn := NEW.SN::text;
            delta := 1;
        END IF;
        IF length(sn) >= 10 THEN
            INSERT INTO SNCount(TableName,KeyKind,Prefix,Live) VALUES (TG_TABLE_NAME, 'D', lower(left(sn,10)), delta)
                ON CONFLICT (TableName,KeyKind,Prefix) DO UPDATE SET Live = SNCount.Live + EXCLUDED.Live;
        END IF;
        IF strpos(sn,'-') > 0 AND split_part(sn,'-',1) !~ '^[0-9]{4}$' THEN
            INSERT INTO SNCount(TableName,KeyKind,Prefix,Live) VALUES (TG_TABLE_NAME, 'M', lower(split_part(sn,'-',1)), delta)
                ON CONFLICT (TableName,KeyKind,Prefix) DO UPDATE SET Live = SNCount.Live + EXCLUDED.Live;
        END IF;
    END LOOP;
    RETURN NULL;
END
$$;
@voucher_tables
CREATE TRIGGER TR_${TABLE}_SNCount_Ins AFTER INSERT OR DELETE ON ${TABLE}
    FOR EACH ROW EXECUTE FUNCTION SNCount_Change();
CREATE TRIGGER TR_${TABLE}_SNCount_Upd AFTER UPDATE OF SN, Status ON ${TABLE}
    FOR EACH ROW WHEN (OLD.SN::text IS DISTINCT FROM NEW.SN::text
        OR (OLD.Status IN (-1,0,1,-3,-2,-5,-6)) IS DISTINCT FROM (NEW.Status IN (-1,0,1,-3,-2,-5,-6)))
    EXECUTE FUNCTION SNCount_Change();
@end
