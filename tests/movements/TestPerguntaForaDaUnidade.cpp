// A VAT rate the target lacks is asked while a document is being written: the
// question must not wait with the document's transactions open (their locks
// would hold the target and the staging database for as long as the person
// takes). Each section that can meet one asks it with nothing open, and
// converts the document as a run that knew the answer beforehand does.
#include "app/ConverteDbfParaSql.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "exactlyonce/MemoriaExecucao.h"
#include "movements/ConverteTabelaMovimentos.h"
#include "posting/LinhaDestino.h"
#include "support/Fotografia.h"
#include "support/JanelaFalsa.h"
#include "support/StagingMovimentos.h"

#include "common/Definicoes.h"
#include "common/Janela.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString U(const char *texto) { return QString::fromUtf8(texto); }

// A company of its own: the target from schema/, the staging movement files,
// two clients, a supplier, an other creditor, products, the VAT tables of 23%
// only, and a type for each kind the documents below use.
struct Empresa {
    QTemporaryDir pasta;
    Ligacao destino, staging;
    JanelaFalsa janela;

    Empresa()
    {
        const QString servidor = QStringLiteral("sqlite:") + pasta.path();
        {
            Ligacao master;
            master.Abre(servidor, QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
            master.CriaBaseDados(QStringLiteral("Orvan01"));
            master.CriaBaseDados(QStringLiteral("ZD_Orvan01"));
        }
        destino.Abre(servidor, QStringLiteral("Orvan01"), QStringLiteral("sa"), QString(), 30, 15);
        staging.Abre(servidor, QStringLiteral("ZD_Orvan01"), QStringLiteral("sa"), QString(), 30, 15);
        CriaTabelasEsquema(destino);
        Executa(destino, "insert into ParamGeral (ZerarClientes, ZerarFornece, ZerarProduto, CasaDec, CasaDecPreco, "
                         "AnoCalculo) values (0,0,0,2,2,'2014')");
        for (const char *p : {"S/Codigo", "P1", "P2"})
            Executa(destino, "insert into Produtos (Codigo, Descricao) values (?, ?)", {U(p), U(p)});
        for (const char *c : {"1", "2", "7"})
            Executa(destino, "insert into Clientes (Codigo, Descricao) values (?, 'Cliente')", {U(c)});
        for (const char *f : {"F1", "OC7"})
            Executa(destino, "insert into Fornece (Codigo, Descricao) values (?, 'Fornecedor')", {U(f)});
        for (const char *lado : {"V", "C"})
            Executa(destino, "insert into TabIva (Codigo, Taxa, CompraVenda) values (?, 23, ?)", {U(lado), U(lado)});
        InsereTipoComChave(destino, U("C01"), U("C1FTD"), U("FC"), U("D+"), U("S+"));
        for (const auto &[codigo, chave] : {std::pair{"VFA", "FFCC"}, std::pair{"OCF", "OFCC"}}) {
            InsereTipoComChave(destino, U(codigo), U(chave), U("FO"), U("NA"), U("E+"));
            Executa(destino, "update TabTipoMov set AfectaFor='C+' where Codigo=?", {U(codigo)});
        }
        InsereTipoComChave(destino, U("TFC"), QString(), U("ST"), U("NA"), U("S+"));
        InsereTipoComChave(destino, U("GR+"), QString(), U("FC"), U("NA"), U("S+"));
        for (const char *efeito : {"E+", "E-", "S+", "S-"})
            InsereTipoComChave(destino, U("A") + U(efeito), QString(), U("ST"), U("NA"), U(efeito));
        destino.ConfirmaGrupo();
        CriaZdCl03(staging);
        CriaZdPr03DaCopia(staging, 40);
        CriaZdFr03(staging);
        CriaZdOc03(staging);
        janela.servidor = servidor;
        janela.baseDados = QStringLiteral("Orvan01");
    }

    static void Executa(Ligacao &l, const char *sql, const QVariantList &valores = {})
    {
        l.Executa(QString::fromUtf8(sql), valores);
    }

    // One call of the section, as the run makes it.
    void Converte(const QString &chave)
    {
        DefineJanela(&janela);
        TamCodCliente = TamCodFornece = TamCodProduto = 0;
        CasasDecimais = 2;
        QString tabela = chave;
        int16_t eliminar = 0;
        ConverteTabelaMovimentos(tabela, eliminar);
        DefineJanela(nullptr);
    }
};

// The report's lines, oldest first, without the run's answer to the question.
QStringList LinhasSemResposta(const JanelaFalsa &j)
{
    QStringList r;
    for (const QString &l : j.LinhasRelatorio())
        if (!l.startsWith(QStringLiteral("Taxa de Iva Inexistente ")))
            r.prepend(l);
    return r;
}

struct Caso {
    const char *nome;
    const char *chave; // the section
    const char *lado;  // of the missing rate
    std::function<void(Ligacao &staging)> origem;
};

// A line of 17%, after one whose product code is longer than its MovProduto
// column: that one is named in the report before the question comes, and the
// row converted again after the answer must not name it twice.
void LinhasDoDocumento(Ligacao &staging, LinhaProduto l)
{
    LinhaProduto falta = l;
    falta.codi = U("PX-CODIGO-MAIS-LONGO-QUE-A-COLUNA");
    falta.iva = U("23");
    InsereLinhaProduto(staging, falta);
    l.iva = U("17");
    InsereLinhaProduto(staging, l);
}

TEST(PerguntaForaDaUnidade, PerguntadaSemNadaAbertoEODocumentoComoSeJaSoubesse)
{
    const Caso casos[] = {
        {"clientes", "MovCliente", "V",
         [](Ligacao &s) {
             DocumentoCliente d;
             d.iva = {U("17"), U("0"), U("0"), U("0")};
             d.valo = U("117");
             InsereDocumentoCliente(s, d);
             LinhaProduto l;
             l.clie = d.codi;
             LinhasDoDocumento(s, l);
         }},
        {"fornecedores", "MovFornece", "C",
         [](Ligacao &s) {
             DocumentoFornecedorOrigem d;
             d.iva = {U("17"), U("0"), U("0"), U("0")};
             d.valo = U("117");
             InsereDocumentoFornecedor(s, U("ZDFR03"), d);
             LinhaProduto l;
             l.forn = d.codi;
             l.num2 = QString();
             l.num3 = d.num2;
             l.tipo = d.tipo;
             LinhasDoDocumento(s, l);
         }},
        {"outros credores", "MovFornece_OC", "C",
         [](Ligacao &s) {
             DocumentoFornecedorOrigem d;
             d.codi = U("7");
             d.num2 = U("FC");
             d.iva = {U("17"), U("0"), U("0"), U("0")};
             d.valo = U("117");
             InsereDocumentoFornecedor(s, U("ZDOC03"), d);
         }},
        {"movimentos directos", "MovProduto", "C",
         [](Ligacao &s) {
             LinhaProduto l;
             l.num1 = U("5");
             l.num2 = U("TF");
             l.num3 = U("9012");
             LinhasDoDocumento(s, l);
         }},
        {"guias de remessa", "MovProduto_Guias", "V",
         [](Ligacao &s) {
             std::vector<CampoDbf> campos;
             for (const char *nome : {"CODI", "NUM1", "NUM2", "NUM3", "DESC"})
                 campos.push_back({QString::fromLatin1(nome), 'C', 12});
             campos.push_back({QStringLiteral("DATA"), 'D', 8});
             campos.push_back({QStringLiteral("VALO"), 'N', 12, 2});
             CriaTabela(s, DefinicaoTabelaStaging(QStringLiteral("ZDPR10"), campos));
             InsereLinhaDestino(s, QStringLiteral("ZDPR10"),
                                {{QStringLiteral("CONVERTIDO"), U("N")}, {QStringLiteral("CODI"), U("7")},
                                 {QStringLiteral("NUM1"), U("77")}, {QStringLiteral("NUM2"), U("GR")},
                                 {QStringLiteral("NUM3"), U("9005")}, {QStringLiteral("DATA"), U("15/03/2005")},
                                 {QStringLiteral("DESC"), U("Guia 77")}, {QStringLiteral("VALO"), 150.0}});
             LinhaProduto l;
             l.clie = U("7");
             l.num1 = U("77");
             l.num2 = U("GR");
             l.num3 = U("9005");
             l.tipo = QString();
             LinhasDoDocumento(s, l);
         }},
        {"linhas por converter", "MovProduto_Inconsistencia", "C",
         [](Ligacao &s) {
             LinhaProduto l;
             l.clie = U("1");
             l.num1 = U("9");
             l.num2 = U("XX");
             LinhasDoDocumento(s, l);
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QString chave = QString::fromLatin1(c.chave);

        // The rate answered when asked.
        Empresa perguntada;
        c.origem(perguntada.staging);
        perguntada.staging.ConfirmaGrupo();
        perguntada.janela.textosPedidos = {U("23")};
        perguntada.Converte(chave);

        // The same answer known before the run.
        Empresa sabida;
        c.origem(sabida.staging);
        sabida.staging.ConfirmaGrupo();
        {
            MemoriaExecucao execucao;
            execucao.respostasIva[{QString::fromLatin1(c.lado), Montante(17).Unidades()}] = {Montante(23),
                                                                                            QString::fromLatin1(c.lado)};
            sabida.Converte(chave);
        }

        QStringList titulos;
        for (const auto &m : perguntada.janela.mensagens) {
            EXPECT_TRUE(m.abertas.Nenhuma()) << m.texto.toStdString() << ": " << m.abertas.grupos << " groups, "
                                             << m.abertas.unidades << " units, " << m.abertas.transaccoes
                                             << " transactions open";
            titulos << m.titulo;
        }
        EXPECT_EQ(titulos, QStringList{U("Iva Inexistente. Taxa 17")});
        EXPECT_TRUE(sabida.janela.mensagens.empty());

        OpcoesFotografia todas;
        todas.todasAsTabelas = true;
        todas.renumerado = false;
        const Fotografia a = Fotografa(perguntada.destino, todas), b = Fotografa(sabida.destino, todas);
        EXPECT_EQ(a, b);
        EXPECT_FALSE(a.at(QStringLiteral("MovProduto")).isEmpty() && a.at(QStringLiteral("MovFornece")).isEmpty()
                     && a.at(QStringLiteral("MovCliente")).isEmpty());
        // Every line of the report once, as the run that knew the answer says it.
        EXPECT_EQ(LinhasSemResposta(perguntada.janela), LinhasSemResposta(sabida.janela));
        EXPECT_TRUE(perguntada.janela.relatorio.contains(U("Taxa de Iva Inexistente 17 (")));
        // A line of the report came before the question, so the equality above
        // sees one said again by the row converted after the answer.
        if (chave != QStringLiteral("MovFornece_OC")) {
            EXPECT_TRUE(perguntada.janela.relatorio.contains(U("PX-CODIGO-MAIS-LONGO-QUE-A-COLUNA")));
        }
    }
}

} // namespace
