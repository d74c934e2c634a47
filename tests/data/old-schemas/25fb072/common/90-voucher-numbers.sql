-- The voucher numbers. Numbering counts a day's numbers with
-- SN like 'prefix%' and probes SN= on every save; this index serves both
-- (case-blind, as SN is) for every voucher table, the tables whose column
-- list opens with @voucher_columns. The status is in it so the count of a
-- day's live numbers reads the index alone. Voucher tables are made in the
-- files before this one: a later one is refused.
@voucher_tables
CREATE INDEX IX_${TABLE}_SN ON ${TABLE} (SN, Status);
@end
