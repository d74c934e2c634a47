-- The table functions of one period: views whose first column is the
-- period, read as "From Fn_X('{...}') Fn_X" through the statement
-- translator, which selects the rows of that period.
CREATE VIEW Fn_Period_WareStorage AS SELECT * FROM R_Period_WareStorage;
CREATE VIEW Fn_Rpt_Period AS SELECT * FROM R_Rpt_Period;
