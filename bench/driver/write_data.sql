-- The tables of the write measures beyond w: twide (c0 to c999, INT NOT
-- NULL, no unique key, so that every column names a row) for ww, and
-- tadd_default (x a default of the server's own) and tadd (x a plain one)
-- for ad and a0. twide's thousand columns are written by the server itself.
SET SESSION group_concat_max_len = 1048576;
SET @columns = (SELECT GROUP_CONCAT(CONCAT('c', seq, ' INT NOT NULL') ORDER BY seq) FROM seq_0_to_999);
EXECUTE IMMEDIATE CONCAT('CREATE TABLE twide (', @columns, ') ENGINE=InnoDB');
SET @values = (SELECT GROUP_CONCAT(IF(seq = 0, 'seq', CONCAT('(seq * ', seq + 7, ') % 1000')) ORDER BY seq)
  FROM seq_0_to_999);
EXECUTE IMMEDIATE CONCAT('INSERT INTO twide SELECT ', @values, ' FROM seq_1_to_1000');
CREATE TABLE tadd_default (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, x INT NULL DEFAULT (1 + 1), w INT) ENGINE=InnoDB;
CREATE TABLE tadd (id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, x INT NULL DEFAULT 2, w INT) ENGINE=InnoDB;
INSERT INTO tadd_default (x, w) VALUES (5, 1);
INSERT INTO tadd (x, w) VALUES (5, 1);
