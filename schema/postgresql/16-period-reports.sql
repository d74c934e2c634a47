-- The table functions of one period (its IID as GUID text), over the views
-- of common/16-period-reports.sql.
CREATE FUNCTION Fn_Period_WareStorage(period text)
    RETURNS TABLE(WareIID uuid, Amount numeric, PeriodPrice numeric, Frequency integer) LANGUAGE sql STABLE AS $$
    SELECT w.WareIID, CAST(w.Amount AS numeric), CAST(w.PeriodPrice AS numeric), CAST(w.Frequency AS integer)
    FROM R_Period_WareStorage w WHERE w.PeriodIID = CAST(period AS uuid)
$$;
CREATE FUNCTION Fn_Rpt_Period(period text)
    RETURNS TABLE(CatalogTypeIID uuid, CatalogIID uuid, CatalogName text, Amount numeric, Comments text,
                  Level integer, Freqency integer) LANGUAGE sql STABLE AS $$
    SELECT CAST(r.CatalogTypeIID AS uuid), CAST(r.CatalogIID AS uuid), r.CatalogName, CAST(r.Amount AS numeric),
           r.Comments, CAST(r.Level AS integer), CAST(r.Freqency AS integer)
    FROM R_Rpt_Period r WHERE r.PeriodIID = CAST(period AS uuid)
$$;
