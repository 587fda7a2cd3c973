-- The search words of the installations that were there before.

INSERT INTO INSTALACION_BUSQUEDA (INSTALACION, TEXTO)
    SELECT ID, TEXTO_BUSQUEDA(ID) FROM INSTALACION;
