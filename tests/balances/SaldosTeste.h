#pragma once

#include "balances/ConverteSaldosIniciais.h"
#include "common/Definicoes.h"
#include "db/Registos.h"
#include "support/ApoioLancamentos.h"
#include "support/ServidorTeste.h"

#include <QStringList>

// The opening balances' world: the staging master and balance tables (empty),
// ParamGeral's year and opening types, and those types in TabTipoMov.
class SaldosTeste : public ServidorTeste {
protected:
    void SetUp() override
    {
        ServidorTeste::SetUp();
        CriaStaging();
        for (const char *t : {"ZDCL", "ZDFR", "ZDOC", "ZDPR", "ZDCX", "ZDBC"})
            CriaTabelasStaging(QString::fromLatin1(t));
        TamCodCliente = TamCodFornece = TamCodProduto = 0;
        CasasDecimais = 2;
        destino.Executa(QStringLiteral(
            "update ParamGeral set AnoCalculo='2016', TipoSICliD='SCD', TipoSICliC='SCC', TipoSIForD='SFD', "
            "TipoSIForC='SFC', TipoSIPro='SPR', TipoSICaiD='SXD', TipoSICaiC='SXC', TipoSIBanD='SBD', TipoSIBanC='SBC'"));
        Tipo("SCD", "CL", "D+", "NA", "NA", "NA", "NA", "00000000");
        Tipo("SCC", "CL", "C+", "NA", "NA", "NA", "NA", "00000000");
        Tipo("SFD", "FO", "NA", "D+", "NA", "NA", "NA", "00000000");
        Tipo("SFC", "FO", "NA", "C+", "NA", "NA", "NA", "00000000");
        Tipo("SPR", "ST", "NA", "NA", "E+", "NA", "NA", "00000000");
        Tipo("SXD", "CA", "NA", "NA", "NA", "NA", "R+", "00000000");
        Tipo("SXC", "CA", "NA", "NA", "NA", "NA", "P+", "00000000");
        Tipo("SBD", "BA", "NA", "NA", "NA", "D+", "NA", "00000000");
        Tipo("SBC", "BA", "NA", "NA", "NA", "C+", "NA", "00000000");
        destino.ConfirmaGrupo();
    }

    static QString U(const char *texto) { return QString::fromUtf8(texto); }

    // ZDxx01 (the entities) and ZDxx02 (their yearly balances), with the
    // columns the opening balances read.
    void CriaTabelasStaging(const QString &prefixo)
    {
        const QString comuns = QStringLiteral("  NumRegisto identity\n  CONVERTIDO varchar(1)\n  Codi varchar(30)\n");
        QString mestre = prefixo + QStringLiteral("01\n") + comuns + QStringLiteral("  Nome varchar(40)\n");
        if (prefixo == QLatin1String("ZDPR"))
            mestre += QStringLiteral("  CMed money\n");
        CriaTabelaStaging(mestre);
        QString saldos = prefixo + QStringLiteral("02\n") + comuns + QStringLiteral("  Ano money\n");
        if (prefixo == QLatin1String("ZDPR"))
            saldos += QStringLiteral("  Depa varchar(3)\n");
        for (const char *lado : {"DEBI", "CRED"})
            for (int i = 0; i <= 12; ++i)
                saldos += QStringLiteral("  %1%2 money\n").arg(QLatin1String(lado)).arg(i);
        CriaTabelaStaging(saldos);
    }

    void Tipo(const char *codigo, const char *modulo, const char *cli, const char *forn, const char *stk,
              const char *ban, const char *caixa, const char *ultNumero)
    {
        Insere(destino, QStringLiteral("TabTipoMov"),
               {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Modulo"), QStringLiteral("AfectaCli"),
                QStringLiteral("AfectaFor"), QStringLiteral("AfectaStk"), QStringLiteral("AfectaBan"),
                QStringLiteral("AfectaCaixa"), QStringLiteral("AfectaIva"), QStringLiteral("UltNumero"),
                QStringLiteral("Observa")},
               {U(codigo), U("Saldo Inicial"), U(modulo), U(cli), U(forn), U(stk), U(ban), U(caixa), 0, U(ultNumero), U("")});
    }

    void DefineUltNumero(const char *codigo, const char *ultNumero)
    {
        destino.Executa(QStringLiteral("update TabTipoMov set UltNumero=? where Codigo=?"), {U(ultNumero), U(codigo)});
        destino.ConfirmaGrupo();
    }

    void Definicao(const char *coluna, const QVariant &valor)
    {
        destino.Executa(QStringLiteral("update ParamGeral set %1=?").arg(QLatin1String(coluna)), {valor});
        destino.ConfirmaGrupo();
    }

    // A row of a staging master table ("ZdCl01" ...).
    void Mestre(const char *tabela, const char *codi, const char *cmed = "0")
    {
        QStringList colunas = {QStringLiteral("CONVERTIDO"), QStringLiteral("Codi"), QStringLiteral("Nome")};
        QVariantList valores = {U("N"), U(codi), U("Nome de ") + U(codi)};
        if (QString::fromLatin1(tabela).toUpper() == QLatin1String("ZDPR01")) {
            colunas << QStringLiteral("CMed");
            valores << Dinheiro(cmed).ParaVariant();
        }
        Insere(staging, U(tabela), colunas, valores);
    }

    // A yearly balance row: the debits in period 0, the credits in period 12
    // (every other period 0); for products the warehouse too.
    void Saldo(const char *tabela, const char *codi, int ano, const char *debito, const char *credito,
               const char *depa = nullptr)
    {
        QStringList colunas = {QStringLiteral("CONVERTIDO"), QStringLiteral("Codi"), QStringLiteral("Ano"),
                               QStringLiteral("DEBI0"), QStringLiteral("CRED12")};
        QVariantList valores = {U("N"), U(codi), ano, Dinheiro(debito).ParaVariant(), Dinheiro(credito).ParaVariant()};
        for (int i = 1; i <= 12; ++i) {
            colunas << QStringLiteral("DEBI%1").arg(i) << QStringLiteral("CRED%1").arg(i - 1);
            valores << 0 << 0;
        }
        if (depa) {
            colunas << QStringLiteral("Depa");
            valores << U(depa);
        }
        Insere(staging, U(tabela), colunas, valores);
    }

    void Cliente(const char *codigo) { Insere(destino, QStringLiteral("Clientes"), {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Contribuinte")}, {U(codigo), U("Cliente ") + U(codigo), U("500000000")}); }
    void Fornecedor(const char *codigo) { Insere(destino, QStringLiteral("Fornece"), {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("Contribuinte"), QStringLiteral("PagaComo")}, {U(codigo), U("Fornecedor ") + U(codigo), U("500000001"), U("CH")}); }

    void Converte(const char *chave, int eliminar = 0)
    {
        QString tabela = U(chave);
        int16_t e = static_cast<int16_t>(eliminar);
        ConverteSaldosIniciais(tabela, e);
    }

    // One text per row of a query, its columns joined by blanks.
    static QStringList Linhas(Ligacao &l, const QString &sql) { return LinhasConsulta(l, sql); }

    QString UltNumero(const char *codigo)
    {
        return Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='%1'").arg(U(codigo))).toString();
    }

    // The status texts, without the line break MostraEstado puts first.
    QStringList Estados() const
    {
        QStringList r;
        for (QString e : janela.estados)
            if (!e.isEmpty())
                r << e.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        return r;
    }

    QStringList LinhasRelatorio() const
    {
        return janela.relatorio.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
};
