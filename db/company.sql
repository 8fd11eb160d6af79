/* The business's own details, printed on statements, lists and letters: one row (ID 1), made
   when first saved. A book without the table prints the fields empty. */
CREATE TABLE FIRMA (
    ID            SMALLINT NOT NULL,
    UNVAN         VARCHAR(150),
    ADRES1        VARCHAR(100),
    ADRES2        VARCHAR(100),
    VERGI_DAIRESI VARCHAR(40),
    VERGI_NO      VARCHAR(20),
    TELEFON       VARCHAR(40),
    EPOSTA        VARCHAR(80),
    WEB           VARCHAR(80),
    MERSIS_NO     VARCHAR(20),
    LOGO          BLOB SUB_TYPE 0,
    CONSTRAINT PK_FIRMA PRIMARY KEY (ID)
);

GRANT SELECT, INSERT, UPDATE ON FIRMA TO ROLE VELKORA_KULLANICI;
