/* Payment terms: an account's term in days (CARI_EK.VADE_GUN; none or 0: due at once) and a
   voucher's own due date, which overrides the term (CARI_HAREKET_EK). CARI_HAREKET keeps the
   columns other programs rely on. */
ALTER TABLE CARI_EK ADD VADE_GUN INTEGER;

CREATE TABLE CARI_HAREKET_EK (
    SN          INTEGER NOT NULL,
    VADE_TARIHI DATE,
    CONSTRAINT PK_CARI_HAREKET_EK PRIMARY KEY (SN)
);

GRANT SELECT, INSERT, UPDATE, DELETE ON CARI_HAREKET_EK TO ROLE VELKORA_KULLANICI;

/* The aging as of a date, as the window, the report and an export read it: filled by the
   program for its own attachment (a global temporary table keeps every user's apart), a row per
   account with an open balance in Turkish name order, then a total row per side (no CARI_ID). */
CREATE GLOBAL TEMPORARY TABLE YASLANDIRMA (
    SIRA            INTEGER NOT NULL,
    CARI_ID         INTEGER,
    CARI_KODU       VARCHAR(20),
    CARI_ADI        VARCHAR(50),
    TARAF           VARCHAR(8),
    BAKIYE          DOUBLE PRECISION,
    VADESI_GELMEMIS DOUBLE PRECISION,
    G1              DOUBLE PRECISION,
    G2              DOUBLE PRECISION,
    G3              DOUBLE PRECISION,
    G4              DOUBLE PRECISION,
    G5              DOUBLE PRECISION,
    ORT_GECIKME_GUN DOUBLE PRECISION,
    EN_ESKI_TARIH   DATE
) ON COMMIT PRESERVE ROWS;

GRANT SELECT, INSERT, UPDATE, DELETE ON YASLANDIRMA TO ROLE VELKORA_KULLANICI;
