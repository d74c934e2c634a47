-- The voucher lists read newest first (order by VrDate desc, EstablishTime
-- desc) and show their first screen before the rest is read: this index
-- gives that order, so a list's first rows come without sorting the whole
-- table, and it serves the date folders' VrDate ranges as well. Its keys run
-- in the lists' own direction, so vouchers of one date and time come in the
-- order of their rows, as the sort over the table gave them. The status is
-- in it so the folders' status test (drafts among a year of posted
-- vouchers) is read off the index, not the row. One per voucher table: every
-- save writes it.
@voucher_tables
CREATE INDEX IX_${TABLE}_VrDate ON ${TABLE} (VrDate DESC, EstablishTime DESC, Status);
@end
