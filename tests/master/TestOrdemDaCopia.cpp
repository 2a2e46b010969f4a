// Codes numbered by the rows' order, and the first of rows that collide, come
// from the copy's order (NumRegisto) on both engines: SQL Server returns a
// table's rows in no fixed order without "order by", so these staging tables
// keep their rows in another order than their NumRegisto.
#include "db/Registos.h"
#include "master/ConverteTabela.h"
#include "support/ServidorTeste.h"

namespace {

class OrdemDaCopia : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        // NumRegisto a key of its own, not the order SQLite keeps the rows in.
        for (const char *sql : {"create table ZDTB10 (NumRegisto numeric(18,0) primary key, CONVERTIDO varchar(1) collate "
                                "TEXTOPT, CODI varchar(10) collate TEXTOPT, DESCR varchar(40) collate TEXTOPT, "
                                "Equivalencia varchar(3) collate TEXTOPT)",
                                "create table ZDTB11 (NumRegisto numeric(18,0) primary key, CONVERTIDO varchar(1) collate "
                                "TEXTOPT, CODI varchar(10) collate TEXTOPT, CODA varchar(10) collate TEXTOPT, DESCR "
                                "varchar(40) collate TEXTOPT, Equivalencia varchar(3) collate TEXTOPT)",
                                "create table ZDVD01 (NumRegisto numeric(18,0) primary key, CONVERTIDO varchar(1) collate "
                                "TEXTOPT, CODI varchar(10) collate TEXTOPT, NOME varchar(40) collate TEXTOPT)"})
            staging.Executa(QString::fromLatin1(sql));
        staging.ConfirmaGrupo();
    }

    static QStringList Linhas(Ligacao &l, const QString &sql) { return LinhasConsulta(l, sql, QLatin1Char('|')); }

    void Converte(const char *chave)
    {
        QString tabela = QString::fromLatin1(chave);
        int16_t eliminar = 0;
        ConverteTabela(tabela, eliminar);
    }
};

TEST_F(OrdemDaCopia, NumeracaoEPrimeiroPelaOrdemDaCopia)
{
    struct Caso {
        const char *chave;
        const char *insercoes; // in the order the engine keeps them
        const char *fisica;    // what a read without order gives: the engine's order
        const char *destino, *esperado;
        const char *equivalencias; // of the staging rows by NumRegisto, when renumbered
        const char *codigosDasLinhas;
    };
    const Caso casos[] = {
        {"TabGrupoPro",
         "insert into ZDTB10 (NumRegisto, CONVERTIDO, CODI, DESCR) values (3,'N','G3','Terceiro'), (1,'N','G1','Primeiro'), "
         "(2,'N','G2','Segundo')",
         "select NumRegisto, CODI from ZDTB10", "select Codigo, Descricao from TabGrupoPro order by Codigo",
         "001|Primeiro;002|Segundo;003|Terceiro", "select Equivalencia from ZDTB10 order by NumRegisto", "001;002;003"},
        // families of one Coda: after it, the copy's order
        {"TabFamPro",
         "insert into ZDTB11 (NumRegisto, CONVERTIDO, CODI, CODA, DESCR) values (2,'N','G1','X','Segunda'), "
         "(1,'N','G1','X','Primeira'), (3,'N','G1','A','Antes')",
         "select NumRegisto, CODI from ZDTB11", "select Codigo, Descricao from TabFamPro order by Codigo",
         "001|Antes;002|Primeira;003|Segunda", "select Equivalencia from ZDTB11 order by NumRegisto", "002;003;001"},
        // two sellers ending alike: the first of the copy makes the code
        {"TabVendedor",
         "insert into ZDVD01 (NumRegisto, CONVERTIDO, CODI, NOME) values (2,'N','B01','Segundo'), (1,'N','A01','Primeiro')",
         "select NumRegisto, CODI from ZDVD01", "select Codigo, Descricao from TabVendedor", "01|Primeiro", nullptr, nullptr},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.chave);
        staging.Executa(QString::fromLatin1(c.insercoes));
        staging.ConfirmaGrupo();
        // The engine keeps them in another order than the copy's.
        ASSERT_NE(Linhas(staging, QString::fromLatin1(c.fisica)),
                  Linhas(staging, QString::fromLatin1(c.fisica) + QStringLiteral(" order by NumRegisto")));
        Converte(c.chave);
        EXPECT_EQ(Linhas(destino, QString::fromLatin1(c.destino)).join(QLatin1Char(';')), QString::fromLatin1(c.esperado));
        if (c.equivalencias) {
            EXPECT_EQ(Linhas(staging, QString::fromLatin1(c.equivalencias)).join(QLatin1Char(';')),
                      QString::fromLatin1(c.codigosDasLinhas));
        }
    }
}

} // namespace
