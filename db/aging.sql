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
