-- The count of a day's numbers matches the lowered number against the
-- lowered pattern (a pattern on citext itself cannot use an index): this
-- index serves it, one per voucher table (common/90-voucher-numbers.sql
-- makes the index of the = probes).
@voucher_tables
CREATE INDEX IX_${TABLE}_SN_Pattern ON ${TABLE} (lower(SN::text) text_pattern_ops, Status);
@end
