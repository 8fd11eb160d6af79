/* The indexes the program's statements use. Adding one changes nothing another program sees, so
   velkora-mkdb --upgrade makes those a book lacks (one statement per index, each named). */

/* Names are searched in Turkish capitals and listed in Turkish alphabetical order (character set
   NONE: UPPER knows a-z only, so the Turkish letters are mapped by REPLACE first). The program
   builds the very same expressions (src/db/turkishsearch.cpp), so its statements use these
   indexes: the name search <folded> LIKE 'X%', the account list ordered by the key, descending.
   An account's transactions by date. */
CREATE INDEX IX_CARI_ADI ON CARI (CARI_ADI);
CREATE INDEX IX_CARI_ADI_ARAMA ON CARI COMPUTED BY (
    UPPER(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(CARI_ADI,
        'i', 'İ'), 'ı', 'I'), 'ş', 'Ş'), 'ğ', 'Ğ'), 'ü', 'Ü'), 'ö', 'Ö'), 'ç', 'Ç')));
CREATE DESCENDING INDEX IX_CARI_ADI_SIRA_DESC ON CARI COMPUTED BY (
    CAST(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(
        UPPER(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(CARI_ADI,
            'i', 'İ'), 'ı', 'I'), 'ş', 'Ş'), 'ğ', 'Ğ'), 'ü', 'Ü'), 'ö', 'Ö'), 'ç', 'Ç')),
        'Ç', 'Cÿ'), 'Ğ', 'Gÿ'), 'İ', 'Iÿ'), 'Ö', 'Oÿ'), 'Ş', 'Sÿ'), 'Ü', 'Uÿ') AS VARCHAR(100)));
CREATE INDEX IX_CARI_KODU ON CARI (CARI_KODU);
CREATE INDEX IX_CARI_HAREKET_CARI ON CARI_HAREKET (CARI_ID, TARIH, SN);
CREATE INDEX IX_CARI_HAREKET_TARIH ON CARI_HAREKET (TARIH);
CREATE INDEX IX_CARI_HAREKET_ISLEM_TIPI ON CARI_HAREKET (ISLEM_TIPI);
CREATE INDEX IX_ISLEM_TIPI_FIS_TIPI ON ISLEM_TIPI (FIS_TIPI);

/* The explorer's searches by transaction type and by kind: the type in Turkish capitals, the kind
   (ASCII words such as BORC) by its base letters (src/db/turkishsearch.cpp builds the same). */
CREATE INDEX IX_CARI_HAREKET_ISLEM_ARAMA ON CARI_HAREKET COMPUTED BY (
    UPPER(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(ISLEM_TIPI,
        'i', 'İ'), 'ı', 'I'), 'ş', 'Ş'), 'ğ', 'Ğ'), 'ü', 'Ü'), 'ö', 'Ö'), 'ç', 'Ç')));
CREATE INDEX IX_CARI_HAREKET_TURU_ARAMA ON CARI_HAREKET COMPUTED BY (
    UPPER(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(TURU,
        'ç', 'C'), 'Ç', 'C'), 'ğ', 'G'), 'Ğ', 'G'), 'ı', 'I'), 'İ', 'I'), 'ö', 'O'), 'Ö', 'O'), 'ş', 'S'), 'Ş', 'S'),
        'ü', 'U'), 'Ü', 'U')));
