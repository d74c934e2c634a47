-- Text compared without case (log-in and other names): citext, a trusted
-- extension that the book's owner may add.
CREATE EXTENSION IF NOT EXISTS citext;
