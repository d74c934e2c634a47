-- The years that have closed months (the closing log's year folders).
CREATE VIEW R_YearList_Period AS SELECT DISTINCT CAST(extract(year FROM YM) AS integer) AS Y FROM P_Period;
