-- The moving-average cost price of one ware (its IID as GUID text); NULL
-- for a ware without one.
CREATE FUNCTION Fn_QueryWare_MoveAvgPrice(ware text) RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT MoveAvgPrice FROM R_WareMoveAvgPrice WHERE WareIID = CAST(ware AS uuid)
$$;
