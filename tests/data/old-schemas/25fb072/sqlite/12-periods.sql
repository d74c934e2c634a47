-- The years that have closed months (the closing log's year folders).
CREATE VIEW R_YearList_Period AS SELECT DISTINCT CAST(substr(YM, 1, 4) AS INTEGER) AS Y FROM P_Period;
