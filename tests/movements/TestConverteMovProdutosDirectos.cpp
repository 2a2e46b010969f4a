#include "ConversaoMovimentosTeste.h"

#include "db/ErroBD.h"
#include "db/Registos.h"

namespace {

class MovProdutosDirectos : public ConversaoMovimentosTeste {
protected:
    void SetUp() override
    {
        ConversaoMovimentosTeste::SetUp();
        // The fixed types, as the staging copy seeds them.
        InsereTipoComChave(destino, QStringLiteral("TFC"), QString(), QStringLiteral("ST"), QStringLiteral("NA"),
                           QStringLiteral("S+"));
        InsereTipoComChave(destino, QStringLiteral("DTF"), QString(), QStringLiteral("ST"), QStringLiteral("NA"),
                           QStringLiteral("S-"));
    }

    void Converte(int16_t eliminar = 0) { ConversaoMovimentosTeste::Converte(QStringLiteral("MovProduto"), eliminar); }


    // A line of no party.
    static LinhaProduto Linha(const char *num1, const char *num2, const char *num3, const char *tipo = "D",
                              const char *data = "15/03/2005")
    {
        LinhaProduto l;
        l.num1 = QString::fromLatin1(num1);
        l.num2 = QString::fromLatin1(num2);
        l.num3 = QString::fromLatin1(num3);
        l.tipo = QString::fromLatin1(tipo);
        l.data = QString::fromLatin1(data);
        l.desc = QStringLiteral("Linha ") + l.num1;
        return l;
    }

    // Type, number, date, module, stock effect, sign, party and side of the posted rows.
    QStringList Movimentos(const QString &condicao = QStringLiteral("1=1"))
    {
        return Coluna(destino, QStringLiteral("select Tipo || '|' || Numero || '|' || Data || '|' || Ano || '|' || Aplic "
                                              "|| '|' || AfectaStk || '|' || Sinal || '|' || Terceiro || '|' || CliFor "
                                              "from MovProduto where ")
                                   + condicao + QStringLiteral(" order by NumRegisto"));
    }
};

// 9012 and 9013 go under TFC and DTF without a look-up; the Num3 call takes
// the lines of every Tipo of the number, and the row's Num2 call then finds
// nothing left.
TEST_F(MovProdutosDirectos, TalaoFacturaEDevolucaoComTiposFixos)
{
    const int32_t a1 = InsereLinhaProduto(staging, Linha("5", "TF", "9012", "D"));
    LinhaProduto a2 = Linha("5", "TF", "9012", "C");
    a2.codi = QStringLiteral("P2");
    const int32_t a2n = InsereLinhaProduto(staging, a2);
    const int32_t b = InsereLinhaProduto(staging, Linha("6", "", "9013", "D", "16/03/2005"));

    Converte();

    EXPECT_EQ(Movimentos(), (QStringList{QStringLiteral("TFC|00000005|2005-03-15|2005|ST|S+|1||"),
                                         QStringLiteral("TFC|00000005|2005-03-15|2005|ST|S+|1||"),
                                         QStringLiteral("DTF|00000006|2005-03-16|2005|ST|S-|-1||")}));
    for (int32_t n : {a1, a2n, b})
        EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), n), QStringLiteral("S"));
    EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='TFC'")).toString(),
              QStringLiteral("00000005"));
    EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='DTF'")).toString(),
              QStringLiteral("00000006"));
    EXPECT_TRUE(janela.estados.contains(
        QStringLiteral("\r\nMovimentos de Produtos -> TFC // 2005-03-15 // 00000005   [Linha 5]  ")));
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
    EXPECT_EQ(janela.maximo, 4);
}

// A 9012 row whose own line a TF row of a blank Num3 posted first: the row's
// Num2 call finds nothing, its Num3 call the line of another Tipo, which it
// posts under its date; that line's own row then finds it posted.
TEST_F(MovProdutosDirectos, ChamadaDoTerceiroNumeroLancaSemADoSegundo)
{
    InsereTipoComChave(destino, QStringLiteral("TFV"), QStringLiteral("PTFD"), QStringLiteral("ST"), QStringLiteral("NA"),
                       QStringLiteral("S-"));
    InsereLinhaProduto(staging, Linha("5", "TF", "", "D", "01/03/2005"));
    InsereLinhaProduto(staging, Linha("5", "TF", "9012", "D", "02/03/2005"));
    InsereLinhaProduto(staging, Linha("5", "TF", "9012", "C", "10/03/2005"));

    Converte();

    EXPECT_EQ(Movimentos(), (QStringList{QStringLiteral("TFV|00000005|2005-03-01|2005|ST|S-|-1||"),
                                         QStringLiteral("TFV|00000005|2005-03-01|2005|ST|S-|-1||"),
                                         QStringLiteral("TFC|00000005|2005-03-02|2005|ST|S+|1||")}));
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDPR03"), QStringLiteral("Convertido='N'")), 0);
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
}

// A type of a party's module is moved to stocks, lastingly, before its lines
// are posted (no stock-only companion then); any other module is used as it is.
TEST_F(MovProdutosDirectos, ModuloDeTerceirosPassaAStocks)
{
    struct Caso {
        const char *modulo, *num3, *esperado;
    };
    const Caso casos[] = {
        {"CL", "1", "ST"}, {"FC", "2", "ST"}, {"FO", "3", "ST"}, {"FF", "4", "ST"}, {"ST", "5", "ST"}, {"BA", "6", "BA"},
    };
    for (const Caso &c : casos) {
        const QString codigo = QStringLiteral("M") + QString::fromLatin1(c.modulo);
        InsereTipoComChave(destino, codigo, QStringLiteral("P") + QString::fromLatin1(c.num3) + QStringLiteral("TFD"),
                           QString::fromLatin1(c.modulo), QStringLiteral("NA"), QStringLiteral("S-"));
        InsereLinhaProduto(staging, Linha(c.num3, "TF", c.num3));
    }

    Converte();

    for (const Caso &c : casos) {
        SCOPED_TRACE(c.modulo);
        const QString codigo = QStringLiteral("M") + QString::fromLatin1(c.modulo);
        EXPECT_EQ(Valor(destino, QStringLiteral("select Modulo from TabTipoMov where Codigo='%1'").arg(codigo)).toString(),
                  QString::fromLatin1(c.esperado));
        EXPECT_EQ(Coluna(destino, QStringLiteral("select Aplic from MovProduto where Tipo='%1'").arg(codigo)),
                  QStringList{QString::fromLatin1(c.esperado)});
    }
    // The corrected row shows its status line again, once.
    EXPECT_EQ(janela.estados.count(QStringLiteral("\r\nMovimentos de Produtos -> MFC // 2005-03-15 // 00000002   [Linha 2]  ")), 2);
    EXPECT_EQ(janela.estados.count(QStringLiteral("\r\nMovimentos de Produtos -> MST // 2005-03-15 // 00000005   [Linha 5]  ")), 1);
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
}

// A type whose correction does not hold (here a trigger puts its module back)
// is read again once, reported, and its row left for later: the section goes
// on with the next row.
TEST_F(MovProdutosDirectos, TipoQueNaoSeCorrigeERelatadoUmaVez)
{
    InsereTipoComChave(destino, QStringLiteral("TFX"), QStringLiteral("P1TFD"), QStringLiteral("FC"), QStringLiteral("NA"),
                       QStringLiteral("S-"));
    InsereTipoComChave(destino, QStringLiteral("RTV"), QStringLiteral("P1RTD"), QStringLiteral("ST"), QStringLiteral("NA"),
                       QStringLiteral("E+"));
    destino.Executa(QStringLiteral("create trigger Teimoso after update of Modulo on TabTipoMov when new.Codigo='TFX' "
                                   "begin update TabTipoMov set Modulo='FC' where Codigo='TFX'; end"));
    destino.ConfirmaGrupo();
    const int32_t teimosa = InsereLinhaProduto(staging, Linha("7", "TF", "1", "D", "01/03/2005"));
    const int32_t seguinte = InsereLinhaProduto(staging, Linha("8", "RT", "1", "D", "02/03/2005"));

    Converte();

    EXPECT_EQ(janela.relatorio,
              QStringLiteral("Tipo Mov. sem Módulo ST-> TFX (FC) Linha 7 Nº 00000007 de 2005-03-01 (P1TFD)\r\n"));
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), teimosa), QStringLiteral("N"));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='TFX'")), 0);
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), seguinte), QStringLiteral("S"));
    EXPECT_EQ(Movimentos(), QStringList{QStringLiteral("RTV|00000008|2005-03-02|2005|ST|E+|1||")});
}

// The first row met of a document posts all its lines still unconverted,
// under its own date and number, the lines of the number on other days of the
// year included; the later rows show their status line and post nothing.
TEST_F(MovProdutosDirectos, PrimeiraLinhaLancaODocumento)
{
    InsereTipoComChave(destino, QStringLiteral("TFV"), QStringLiteral("P1TFD"), QStringLiteral("ST"), QStringLiteral("NA"),
                       QStringLiteral("S-"));
    const char *datas[] = {"02/04/2005", "10/03/2005", "10/03/2005"};
    for (const char *data : datas)
        InsereLinhaProduto(staging, Linha("123", "TF", "1", "D", data));

    Converte();

    EXPECT_EQ(Movimentos(), (QStringList(3, QStringLiteral("TFV|00000123|2005-03-10|2005|ST|S-|-1||"))));
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDPR03"), QStringLiteral("Convertido='S'")), 3);
    for (const char *data : {"2005-03-10", "2005-04-02"})
        EXPECT_TRUE(janela.estados.contains(QStringLiteral("\r\nMovimentos de Produtos -> TFV // %1 // 00000123   [Linha 123]  ")
                                                .arg(QLatin1String(data))))
            << data;
    EXPECT_EQ(Valor(destino, QStringLiteral("select UltNumero from TabTipoMov where Codigo='TFV'")).toString(),
              QStringLiteral("00000123"));
}

// The source numbers afresh each year: the lines of one number and kinds in
// another year are another document, dated by its own first line.
TEST_F(MovProdutosDirectos, CadaAnoUmDocumento)
{
    InsereTipoComChave(destino, QStringLiteral("TFV"), QStringLiteral("P1TFD"), QStringLiteral("ST"), QStringLiteral("NA"),
                       QStringLiteral("S-"));
    for (const char *data : {"28/12/2005", "06/05/2005", "08/05/2005", "03/01/2006"})
        InsereLinhaProduto(staging, Linha("6100", "TF", "1", "D", data));

    Converte();

    EXPECT_EQ(Movimentos(), (QStringList{QStringLiteral("TFV|00006100|2005-05-06|2005|ST|S-|-1||"),
                                         QStringLiteral("TFV|00006100|2005-05-06|2005|ST|S-|-1||"),
                                         QStringLiteral("TFV|00006100|2005-05-06|2005|ST|S-|-1||"),
                                         QStringLiteral("TFV|00006100|2006-01-03|2006|ST|S-|-1||")}));
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDPR03"), QStringLiteral("Convertido='N'")), 0);
}

// The document number as each row forms it.
TEST_F(MovProdutosDirectos, NumeroDoDocumento)
{
    // The series already past them: a longer number does not fit UltNumero.
    InsereTipoComChave(destino, QStringLiteral("LDV"), QStringLiteral("P1LDD"), QStringLiteral("ST"), QStringLiteral("NA"),
                       QStringLiteral("S-"), QStringLiteral("90000000"));
    const std::pair<const char *, const char *> casos[] = {
        {"123", "00000123"}, {"123456789", "123456789"}, {" 7", "00000007"}, {"12345678", "12345678"}};
    for (const auto &[num1, numero] : casos) {
        SCOPED_TRACE(num1);
        InsereLinhaProduto(staging, Linha(num1, "LD", "1"));
        Converte();
        EXPECT_EQ(Coluna(destino, QStringLiteral("select Numero from MovProduto order by NumRegisto desc")).value(0),
                  QString::fromLatin1(numero));
    }
}

// A row of a kind that no test takes ("FR"), whose type exists: its status
// line, nothing posted, nothing reported, left for the leftover pass; a row
// whose key has no type: one report line each, left "N".
TEST_F(MovProdutosDirectos, KindSemChamadaETipoInexistente)
{
    InsereTipoComChave(destino, QStringLiteral("FRV"), QStringLiteral("P1FRD"), QStringLiteral("ST"), QStringLiteral("NA"),
                       QStringLiteral("S-"));
    const int32_t fr = InsereLinhaProduto(staging, Linha("3", "FR", "1", "D", "01/03/2005"));
    std::vector<int32_t> semTipo;
    for (int i = 0; i < 3; ++i)
        semTipo.push_back(InsereLinhaProduto(staging, Linha("9", "NP", "2", "D", "02/03/2005")));

    Converte();

    EXPECT_TRUE(janela.estados.contains(QStringLiteral("\r\nMovimentos de Produtos -> FRV // 2005-03-01 // 00000003   [Linha 3]  ")));
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 0);
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), fr), QStringLiteral("N"));
    for (int32_t n : semTipo)
        EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), n), QStringLiteral("N"));
    const QString linha = QStringLiteral("Tipo Mov. não Encontrado-> Linha 9 Nº 00000009 de 2005-03-02 (P2NPD)\r\n");
    EXPECT_EQ(janela.relatorio, linha + linha + linha);
}

// Delivery-note and works lines, lines without a number and lines already
// converted are neither read nor counted.
TEST_F(MovProdutosDirectos, LinhasQueOutrasPassagensTomam)
{
    for (const char *num3 : {"9005", "9006", "9009"})
        InsereTipoComChave(destino, QStringLiteral("G") + QString::fromLatin1(num3).right(2),
                           QStringLiteral("P") + QString::fromLatin1(num3) + QStringLiteral("TFD"), QStringLiteral("ST"),
                           QStringLiteral("NA"), QStringLiteral("S-"));
    InsereTipoComChave(destino, QStringLiteral("TFV"), QStringLiteral("P1TFD"), QStringLiteral("ST"), QStringLiteral("NA"),
                       QStringLiteral("S-"));
    for (const char *num3 : {"9005", "9006", "9009"})
        InsereLinhaProduto(staging, Linha("1", "TF", num3));
    InsereLinhaProduto(staging, Linha("", "TF", "1"));
    LinhaProduto feita = Linha("2", "TF", "1");
    feita.convertido = QStringLiteral("S");
    InsereLinhaProduto(staging, feita);

    Converte();

    EXPECT_EQ(janela.maximo, 1);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 0);
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDPR03"), QStringLiteral("Convertido='S'")), 1);
}

// A line without a date is named and left unconverted (it has no year, and
// no document to be found by); a date that is no date ends the command naming
// the line.
TEST_F(MovProdutosDirectos, DataVaziaOuInvalida)
{
    InsereTipoComChave(destino, QStringLiteral("DTV"), QStringLiteral("P1DTD"), QStringLiteral("ST"), QStringLiteral("NA"),
                       QStringLiteral("E+"));
    const int32_t semData = InsereLinhaProduto(staging, Linha("1", "DT", "1", "D", ""));
    Converte();
    EXPECT_TRUE(Movimentos().isEmpty());
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), semData), QStringLiteral("N"));
    EXPECT_EQ(LinhasRelatorio(), QStringList{QStringLiteral("Movimento de Produtos sem Data-> Linha 1 nº 1 (ZdPr03, NumRegisto %1)")
                                                 .arg(semData)});

    const int32_t n = InsereLinhaProduto(staging, Linha("2", "DT", "1", "D", "31/02/2005"));
    EXPECT_EQ(ErroDe([&] { Converte(); }),
              QStringLiteral("Data inválida \"31/02/2005\" na tabela ZdPr03, NumRegisto %1").arg(n));
    EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), n), QStringLiteral("N"));
}

// A run stopped inside a document's lines leaves nothing of that document;
// the next run posts it whole, once.
TEST_F(MovProdutosDirectos, DocumentoInterrompidoLancadoInteiroDepois)
{
    InsereTipoComChave(destino, QStringLiteral("TFV"), QStringLiteral("P1TFD"), QStringLiteral("ST"), QStringLiteral("NA"),
                       QStringLiteral("S-"));
    InsereLinhaProduto(staging, Linha("4", "TF", "1"));
    LinhaProduto falha = Linha("4", "TF", "1");
    falha.nome = QStringLiteral("FALHA");
    InsereLinhaProduto(staging, falha);
    destino.Executa(QStringLiteral("create trigger Falha before insert on MovProduto when new.Descricao='FALHA' "
                                   "begin select raise(abort, 'linha recusada'); end"));
    destino.ConfirmaGrupo();

    EXPECT_THROW(Converte(), ErroBD);
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto")), 0);
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDPR03"), QStringLiteral("Convertido='S'")), 0);

    destino.Executa(QStringLiteral("drop trigger Falha"));
    destino.ConfirmaGrupo();
    Converte();
    EXPECT_EQ(Conta(destino, QStringLiteral("MovProduto"), QStringLiteral("Tipo='TFV'")), 2);
    EXPECT_EQ(Conta(staging, QStringLiteral("ZDPR03"), QStringLiteral("Convertido='S'")), 2);
}

// The delete option sets back exactly the lines this row posted and removes
// exactly their rows, then posts them again: each line once. The lines of the
// same kinds that the client documents posted stay as they were.
TEST_F(MovProdutosDirectos, EliminarLancaCadaLinhaUmaVez)
{
    InsereTipoComChave(destino, QStringLiteral("TFV"), QStringLiteral("P1TFD"), QStringLiteral("ST"), QStringLiteral("NA"),
                       QStringLiteral("S-"));
    InsereTipoComChave(destino, QStringLiteral("FAC"), QStringLiteral("C1TFD"), QStringLiteral("CL"), QStringLiteral("D+"),
                       QStringLiteral("S-"));
    // A client's invoice of kind TF, converted by its own row.
    DocumentoCliente d;
    d.num2 = QStringLiteral("TF");
    InsereDocumentoCliente(staging, d);
    LinhaProduto doCliente = Linha("1", "TF", "1");
    doCliente.clie = QStringLiteral("1");
    const int32_t linhaCliente = InsereLinhaProduto(staging, doCliente);
    ConversaoMovimentosTeste::Converte(QStringLiteral("MovCliente"));
    ASSERT_EQ(Convertido(QStringLiteral("ZDPR03"), linhaCliente), QStringLiteral("S"));
    const QStringList doClienteAntes =
        Coluna(destino, QStringLiteral("select NumRegisto from MovProduto order by NumRegisto"));
    ASSERT_EQ(doClienteAntes.size(), 2); // the line and its stock-only companion

    const int32_t l1 = InsereLinhaProduto(staging, Linha("2", "TF", "1"));
    const int32_t l2 = InsereLinhaProduto(staging, Linha("2", "TF", "1"));
    const int32_t l3 = InsereLinhaProduto(staging, Linha("3", "", "9012"));
    Converte();
    ASSERT_EQ(Conta(destino, QStringLiteral("MovProduto")), 5);

    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        Converte(1);
        EXPECT_TRUE(janela.estados.contains(QStringLiteral("\r\nEliminando Registos na Tabela MOVPRODUTO...")));
        EXPECT_EQ(Movimentos(QStringLiteral("Tipo in ('TFV','TFC')")),
                  (QStringList{QStringLiteral("TFV|00000002|2005-03-15|2005|ST|S-|-1||"),
                               QStringLiteral("TFV|00000002|2005-03-15|2005|ST|S-|-1||"),
                               QStringLiteral("TFC|00000003|2005-03-15|2005|ST|S+|1||")}));
        EXPECT_EQ(Coluna(destino, QStringLiteral("select NumRegisto from MovProduto where Tipo not in ('TFV','TFC') "
                                                 "order by NumRegisto")),
                  doClienteAntes);
        for (int32_t n : {l1, l2, l3, linhaCliente})
            EXPECT_EQ(Convertido(QStringLiteral("ZDPR03"), n), QStringLiteral("S"));
    }
    EXPECT_TRUE(janela.relatorio.isEmpty()) << janela.relatorio.toStdString();
}

} // namespace
