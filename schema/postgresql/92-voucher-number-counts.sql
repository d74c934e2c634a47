-- The triggers that keep SNCount (common/02-numbering.sql): a number counts
-- while its voucher's status is one the numbering counts as live (every
-- status but the red voucher's counterpart, -4). A post (draft to posted)
-- changes neither count and does nothing.
CREATE FUNCTION SNCount_Add(tbl text, sn text, delta integer) RETURNS void LANGUAGE sql AS $$
    INSERT INTO SNCount(TableName,KeyKind,Prefix,Live)
        SELECT tbl, k.KeyKind, k.Prefix, delta FROM (VALUES
            ('D', CASE WHEN length(sn)>=10 THEN lower(left(sn,10)) END),
            ('M', CASE WHEN strpos(sn,'-')>0 THEN lower(split_part(sn,'-',1)) END)) AS k(KeyKind,Prefix)
        WHERE k.Prefix IS NOT NULL
    ON CONFLICT (TableName,KeyKind,Prefix) DO UPDATE SET Live = SNCount.Live + EXCLUDED.Live;
$$;
CREATE FUNCTION SNCount_Change() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' AND OLD.SN IS NOT NULL AND OLD.Status IN (-1,0,1,-3,-2,-5,-6) THEN
        PERFORM SNCount_Add(TG_TABLE_NAME, OLD.SN::text, -1);
    END IF;
    IF TG_OP <> 'DELETE' AND NEW.SN IS NOT NULL AND NEW.Status IN (-1,0,1,-3,-2,-5,-6) THEN
        PERFORM SNCount_Add(TG_TABLE_NAME, NEW.SN::text, 1);
    END IF;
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
