CREATE TABLE q (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY, name VARCHAR(28) NOT NULL, qty INT NOT NULL,
  price DECIMAL(12,2) NOT NULL, created DATETIME NOT NULL, note VARCHAR(70) NOT NULL,
  uname VARCHAR(28) CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_ai_ci NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
SET @lorem = 'Livraison prévue après réception du paiement; contrôle qualité effectué, Größere Mengen auf Anfrage.';
INSERT INTO q (name, qty, price, created, note, uname)
SELECT CONCAT(ELT(1 + seq % 8, 'José Álvarez', 'Zoë Müller', 'François Lefèvre', 'Søren Kierkegård',
         'Ana Peña', 'Jürgen Weiß', 'Renée Côté', 'John Miller'), ' #', seq),
       (seq * 7919) % 1000,
       ((seq * 104729) % 9999999) / 100,
       TIMESTAMP '2015-01-01 00:00:00' + INTERVAL ((seq * 7907) % 315360000) SECOND,
       SUBSTRING(@lorem, 1 + seq % 23, 40 + (seq * 7) % 30),
       CONCAT(ELT(1 + seq % 8, 'José Álvarez', 'Zoë Müller', 'François Lefèvre', 'Søren Kierkegård',
         'Ana Peña', 'Jürgen Weiß', 'Renée Côté', 'John Miller'), ' #', seq)
FROM seq_1_to_2000000;
ANALYZE TABLE q;
-- The same rows under a primary key the server does not number (qb, qt).
CREATE TABLE qk (
  id INT NOT NULL PRIMARY KEY, name VARCHAR(28) NOT NULL, qty INT NOT NULL, price DECIMAL(12,2) NOT NULL,
  created DATETIME NOT NULL, note VARCHAR(70) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci
SELECT id, name, qty, price, created, note FROM q;
ANALYZE TABLE qk;
