#include "app/ConverteDbfParaSql.h"

#include "app/Comandos.h"
#include "app/PaginaCodigoCopia.h"
#include "common/AcessoDados.h"
#include "common/FicheiroRelatorio.h"
#include "common/Janela.h"
#include "common/MensagemErro.h"
#include "common/Montante.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/ComandoPreparado.h"
#include "db/Dialecto.h"
#include "db/ErroBD.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "dbase/FicheiroDbf.h"
#include "exactlyonce/CopiaStaging.h"
#include "posting/CriaTipoMovimento.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int TempoComando = 120;
constexpr int TempoLigacao = 60;
const QString TipoLogin = QStringLiteral("SQL");

struct LinhaIva {
    const char *codigo;
    const char *descricao;
    int taxa;
    const char *zona;
    const char *compraVenda;
};

// Codes 22 to 24 read "(A)" while their zone is "C": the target expects them so.
constexpr LinhaIva LinhasIva[] = {
    {"13", "Iva 13% Compras (A)", 13, "A", "C"}, {"15", "Iva 15% Compras (A)", 15, "A", "C"},
    {"17", "Iva 17% Compras (C)", 17, "C", "C"}, {"19", "Iva 19% Compras (C)", 19, "C", "C"},
    {"21", "Iva 21% Compras (C)", 21, "C", "C"}, {"18", "Iva 12% Compras (A)", 12, "A", "C"},
    {"14", "Iva 13% Vendas (A)", 13, "A", "V"},  {"16", "Iva 15% Vendas (A)", 15, "A", "V"},
    {"20", "Iva 12% Vendas (A)", 12, "A", "V"},  {"22", "Iva 17% Vendas (A)", 17, "C", "V"},
    {"23", "Iva 19% Vendas (A)", 19, "C", "V"},  {"24", "Iva 21% Vendas (A)", 21, "C", "V"},
};

struct TipoFixo {
    const char *codigo;
    const char *descricao;
    const char *modulo;
    const char *afectaStk;
};

constexpr TipoFixo TiposFixos[] = {
    {"SOB", "Saida para Obras", "ST", "S+"},
    {"DOB", "Devolução de Obras", "ST", "S-"},
    {"TFC", "Talão / Factura (9012)", "ST", "S+"},
    {"DTF", "Dev. Talão / Factura (9013)", "ST", "S-"},
    {"GR+", "Guia de Remessa(9005)", "FC", "S+"},
    {"GR-", "Dev. Guia de Remessa (9009)", "ST", "S-"},
    {"AE+", "Acerto de Inconsistencia (E+)", "ST", "E+"},
    {"AE-", "Acerto de Inconsistencia (E-)", "ST", "E-"},
    {"AS+", "Acerto de Inconsistencia (S+)", "ST", "S+"},
    {"AS-", "Acerto de Inconsistencia (S-)", "ST", "S-"},
};

struct GrupoFor {
    const char *codigo;
    const char *insercao;
};

constexpr GrupoFor GruposFor[] = {
    {"001", "Insert Into TabGrupoFor (Codigo,Descricao,Utilizador,DataSys) VALUES ('001','Fornecedores','00',GetDate())"},
    {"002", "Insert Into TabGrupoFor (Codigo,Descricao,Utilizador,DataSys) VALUES ('002','Outros Credores','00',GetDate())"},
};

bool AbreLigacao(Ligacao &ligacao, const QString &baseDados, int tempoLigacao, bool silencioso)
{
    JanelaConversor &j = frmConversor();
    return AbreLigacaoSQL(ligacao, j.Servidor(), baseDados, j.Login(), j.Password(), TipoLogin, TempoComando,
                          tempoLigacao, silencioso);
}

// A connection the copy cannot do without: one that does not open ends the
// copy, in its box and in its report.
bool AbreOuTermina(Ligacao &ligacao, const QString &baseDados)
{
    JanelaConversor &j = frmConversor();
    try {
        ligacao.Abre(j.Servidor(), baseDados, j.Login(), j.Password(), TempoComando, TempoLigacao);
        return true;
    } catch (const ErroBD &e) {
        ligacao.Fecha();
        TerminaAntesDoInicio(TextoFalhaLigacao(j.Servidor(), baseDados, e), JanelaConversor::Icone::Erro);
        return false;
    }
}

QString NomeStaging()
{
    return QStringLiteral("ZD_") + frmConversor().BaseDados();
}

// The files the final statements of the copy need.
const char *const FicheirosObrigatorios[] = {"ZdTb10", "ZdTb11", "ZdPr03"};

// The copy ends before its first file, in its box and in its report.
void Recusa(const QString &motivo)
{
    TerminaAntesDoInicio(motivo + QStringLiteral("\nNada foi alterado."), JanelaConversor::Icone::Erro);
}

// The target must open before the staging database is dropped or created: a
// mistyped name would otherwise leave a staging database of its own, with
// nothing seeded, and only the table list's first row would say so.
bool DestinoAbre(JanelaConversor &j)
{
    const QString nome = j.BaseDados();
    try {
        Ligacao destino;
        destino.Abre(j.Servidor(), nome, j.Login(), j.Password(), TempoComando, TempoLigacao);
        destino.Fecha();
        return true;
    } catch (const ErroBD &e) {
        TerminaAntesDoInicio(TextoFalhaLigacao(j.Servidor(), nome, e, QStringLiteral("nada foi alterado")),
                             JanelaConversor::Icone::Erro);
        return false;
    }
}

// The folder must be one and hold the files the copy needs, or the copy
// would drop the staging database and then fail.
bool PastaTemOsFicheiros(JanelaConversor &j)
{
    const QString pasta = j.Caminho();
    const QString nomeVisivel = QStringLiteral("\"") + QDir::toNativeSeparators(pasta) + QLatin1Char('"');
    if (pasta.trimmed().isEmpty()) {
        Recusa(QStringLiteral("Não definiu o Directório dos Ficheiros DBF."));
        return false;
    }
    const QFileInfo info(pasta);
    if (!info.exists()) {
        Recusa(QStringLiteral("O Directório dos Ficheiros DBF não existe: ") + nomeVisivel + QLatin1Char('.'));
        return false;
    }
    if (!info.isDir()) {
        Recusa(QStringLiteral("O Directório dos Ficheiros DBF não é um directório: ") + nomeVisivel + QLatin1Char('.'));
        return false;
    }
    QSet<QString> ficheiros;
    for (const QString &f : j.Ficheiros())
        if (f.left(2).toUpper() == QLatin1String("ZD"))
            ficheiros.insert(f.toUpper());
    if (ficheiros.isEmpty()) {
        Recusa(QStringLiteral("O Directório dos Ficheiros DBF ") + nomeVisivel
                      + QStringLiteral(" não tem ficheiros ZD*.dbf."));
        return false;
    }
    QStringList faltam;
    for (const char *f : FicheirosObrigatorios) {
        const QString nome = QString::fromLatin1(f) + QStringLiteral(".dbf");
        if (!ficheiros.contains(nome.toUpper()))
            faltam << nome;
    }
    if (!faltam.isEmpty()) {
        Recusa((faltam.size() == 1 ? QStringLiteral("Falta um ficheiro obrigatório no Directório dos Ficheiros DBF ")
                                   : QStringLiteral("Faltam ficheiros obrigatórios no Directório dos Ficheiros DBF "))
               + nomeVisivel + QStringLiteral(": ") + ListaComE(faltam) + QLatin1Char('.'));
        return false;
    }
    return true;
}

bool Falta(Ligacao &destino, const QString &tabela, const char *codigo)
{
    const QString sql = QStringLiteral("Select Count(*) as MConta from ") + tabela + QStringLiteral(" where Codigo=")
                        + Dialecto::Literal(QString::fromUtf8(codigo));
    return LeValorSQL(destino, sql, QStringLiteral("MConta"), true).toInt() == 0;
}

// The target's fixed rows, each only where its code is missing.
void SemeiaDestino(Ligacao &destino)
{
    for (const LinhaIva &l : LinhasIva) {
        if (!Falta(destino, QStringLiteral("TabIva"), l.codigo))
            continue;
        destino.Executa(QStringLiteral("Insert Into TabIva (Codigo,Descricao,Taxa,Zona,CompraVenda,Incluido,Utilizador,DataSys,"
                                       "IvaServicos,IvaPortes,TaxaInerente,Situacao,Saft_TipoImposto,"
                                       "Saft_TipoImpostoDescricao,Saft_TipoTaxa,Saft_TipoTaxaDescricao) "
                                       "VALUES (?,?,?,?,?,0,'00',GetDate(),0,0,0,'B','','','','')"),
                        {QString::fromUtf8(l.codigo), QString::fromUtf8(l.descricao), Montante(l.taxa).ParaVariant(),
                         QString::fromUtf8(l.zona), QString::fromUtf8(l.compraVenda)});
    }
    const QString nenhum = QStringLiteral("NA");
    for (const TipoFixo &t : TiposFixos)
        CriaTipoMovimento(destino, QString(), QString::fromUtf8(t.codigo), QString::fromUtf8(t.descricao),
                          QString::fromUtf8(t.modulo), QString::fromUtf8(t.afectaStk), nenhum, nenhum, nenhum, nenhum, 0);
    for (const GrupoFor &g : GruposFor)
        if (Falta(destino, QStringLiteral("TabGrupoFor"), g.codigo))
            destino.Executa(QString::fromUtf8(g.insercao));
}

// The code-translation columns of the product groups and families, and the
// indexes of the per-row look-ups of the product-movement lines (those the
// posting reads per document), of the opening balances and of the loyalty
// points.
void ExecutaFinais(Ligacao &staging)
{
    const Dialecto &d = staging.dialecto();
    const QString equivalencia = d.TipoTexto(QStringLiteral("Equivalencia"), 3) + QStringLiteral(" NULL ");
    staging.Executa(QStringLiteral("Alter Table ZdTb10 add Equivalencia ") + equivalencia);
    staging.Executa(QStringLiteral("Alter Table ZdTb11 add Equivalencia ") + equivalencia);
    staging.Executa(d.CriaIndice(QStringLiteral("Clie_Convertido_Num3_Num2_Num1"), QStringLiteral("ZDPR03"),
                                 {QStringLiteral("CLIE"), QStringLiteral("CONVERTIDO"), QStringLiteral("NUM3"),
                                  QStringLiteral("NUM2"), QStringLiteral("NUM1")}));
    // A client's document without its kinds, a supplier's document, a
    // document of any party; a file without one of these fields has no such
    // look-up to serve.
    Registos linhas;
    linhas.Abre(staging, QStringLiteral("select * from ZDPR03 where 1=0"));
    const std::pair<QString, QStringList> outros[] = {
        {QStringLiteral("Clie_Num1_Convertido"), {QStringLiteral("CLIE"), QStringLiteral("NUM1"), QStringLiteral("CONVERTIDO")}},
        {QStringLiteral("Forn_Convertido_Num1"), {QStringLiteral("FORN"), QStringLiteral("CONVERTIDO"), QStringLiteral("NUM1")}},
        {QStringLiteral("Num1_Num2_Num3"), {QStringLiteral("NUM1"), QStringLiteral("NUM2"), QStringLiteral("NUM3")}},
    };
    for (const auto &[nome, colunas] : outros) {
        if (std::all_of(colunas.begin(), colunas.end(), [&](const QString &c) { return linhas.TemCampo(c); }))
            staging.Executa(d.CriaIndice(nome, QStringLiteral("ZDPR03"), colunas));
    }
    linhas.Fecha();
    // The opening balances read each entity's latest year (and warehouse) by code.
    for (const char *tabela : {"ZDCL02", "ZDFR02", "ZDOC02", "ZDCX02", "ZDBC02"}) {
        const QString t = QString::fromLatin1(tabela);
        if (staging.ExisteTabela(t))
            staging.Executa(d.CriaIndice(t + QStringLiteral("_Codi_Ano"), t, {QStringLiteral("CODI"), QStringLiteral("ANO")}));
    }
    if (staging.ExisteTabela(QStringLiteral("ZDPR02")))
        staging.Executa(d.CriaIndice(QStringLiteral("ZDPR02_Codi_Depa_Ano"), QStringLiteral("ZDPR02"),
                                     {QStringLiteral("CODI"), QStringLiteral("DEPA"), QStringLiteral("ANO")}));
    // The loyalty points look a source client up by its code once per card.
    if (staging.ExisteTabela(QStringLiteral("ZDCL01")))
        staging.Executa(d.CriaIndice(QStringLiteral("ZDCL01_Codi"), QStringLiteral("ZDCL01"), {QStringLiteral("CODI")}));
}

enum class Destino { Nenhum, Texto, Data, Money, Logico };

Destino DestinoDoCampo(char tipo)
{
    switch (tipo) {
    case 'C': return Destino::Texto;
    case 'D': return Destino::Data;
    case 'N':
    case 'F': return Destino::Money;
    case 'L': return Destino::Logico;
    default: return Destino::Nenhum;
    }
}

// A name as the user can read it: each control character as \xNN.
QString NomeVisivel(const QString &nome)
{
    QString r;
    for (QChar c : nome) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            r += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            r += c;
    }
    return r;
}

// The names of the fields that get a column become the staging table's column
// names: each must be a name (not empty, no control character) and none may
// repeat another, or NumRegisto or CONVERTIDO, without regard to case. The
// refusal names the file and the field.
void VerificaNomesCampos(const FicheiroDbf &ficheiro)
{
    auto recusa = [&](const QString &motivo) {
        throw ErroBD(ErrosBD::NomeInvalido, QStringLiteral("Ficheiro dBase \"%1\": %2")
                                                 .arg(QDir::toNativeSeparators(ficheiro.Caminho()), motivo));
    };
    const QString proprias[] = {QStringLiteral("NumRegisto"), QStringLiteral("CONVERTIDO")};
    QHash<QString, int> vistos; // folded name -> field index, or -1 - column of the table's own
    for (int k = 0; k < 2; ++k)
        vistos.insert(proprias[k].toCaseFolded(), -1 - k);
    const auto &campos = ficheiro.Campos();
    for (int i = 0; i < static_cast<int>(campos.size()); ++i) {
        const CampoDbf &c = campos[static_cast<std::size_t>(i)];
        if (DestinoDoCampo(c.tipo) == Destino::Nenhum)
            continue;
        const QString campo = QStringLiteral("campo %1").arg(i + 1);
        if (c.nome.trimmed().isEmpty())
            recusa(QStringLiteral("o %1 está sem nome.").arg(campo));
        for (QChar ch : c.nome)
            if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
                recusa(QStringLiteral("o nome do %1, \"%2\", tem caracteres de controlo.").arg(campo, NomeVisivel(c.nome)));
        const auto outro = vistos.constFind(c.nome.toCaseFolded());
        if (outro != vistos.constEnd()) {
            if (*outro < 0)
                recusa(QStringLiteral("o %1, \"%2\", tem o nome da coluna \"%3\" que a tabela intermédia acrescenta.")
                           .arg(campo, c.nome, proprias[-1 - *outro]));
            recusa(QStringLiteral("o %1, \"%2\", repete o nome do campo %3, \"%4\" (os nomes não distinguem maiúsculas "
                                  "de minúsculas).")
                       .arg(campo, c.nome)
                       .arg(*outro + 1)
                       .arg(campos[static_cast<std::size_t>(*outro)].nome));
        }
        vistos.insert(c.nome.toCaseFolded(), i);
    }
}

QString TextoData(const QDate &d)
{
    // dd/mm/yyyy, written by hand: this runs for every date of every row.
    const int dia = d.day(), mes = d.month(), ano = d.year();
    const QChar r[10] = {QChar(u'0' + dia / 10), QChar(u'0' + dia % 10), QChar(u'/'),
                         QChar(u'0' + mes / 10), QChar(u'0' + mes % 10), QChar(u'/'),
                         QChar(u'0' + ano / 1000), QChar(u'0' + ano / 100 % 10), QChar(u'0' + ano / 10 % 10),
                         QChar(u'0' + ano % 10)};
    return QString(r, 10);
}

// A date field that holds something but no date is copied without one: the
// report names the file, the record, the field and the value as it stood, so
// that the row that later waits for a date can be mended at its source. A
// blank date, or one of zeros, is the source's own "no date".
void RelataDataInvalida(const FicheiroDbf &ficheiro, int campo)
{
    const QString valor = ficheiro.Texto(campo);
    const QString aparado = valor.trimmed();
    if (aparado.isEmpty() || aparado.count(QLatin1Char('0')) == aparado.size())
        return;
    EscreveRelatorio(QStringLiteral("Data Inválida (copiada sem data)-> %1, registo %2, campo %3: \"%4\"")
                         .arg(QFileInfo(ficheiro.Caminho()).fileName())
                         .arg(ficheiro.NumeroRegisto())
                         .arg(ficheiro.Campos().at(static_cast<std::size_t>(campo)).nome, NomeVisivel(valor)));
}

// The copy takes the records the header counts; whole records that another
// program appended past them are named, so that none is left behind unseen.
void RelataRegistosAlemDoCabecalho(const FicheiroDbf &ficheiro)
{
    const int alem = ficheiro.RegistosAlemDoCabecalho();
    if (alem == 0)
        return;
    const int contados = ficheiro.RegistosDoCabecalho();
    const QString depois = contados == 0   ? QStringLiteral(", e o cabeçalho não conta nenhum")
                           : contados == 1 ? QStringLiteral(" depois do único que o cabeçalho conta")
                                           : QStringLiteral(" depois dos %1 que o cabeçalho conta").arg(contados);
    EscreveRelatorio(QStringLiteral("Registos Além do Cabeçalho (não copiados)-> ")
                     + QFileInfo(ficheiro.Caminho()).fileName() + QStringLiteral(": ")
                     + Quantidade(alem, QStringLiteral("registo"), QStringLiteral("registos")) + depois);
}

} // namespace

DefinicaoTabela DefinicaoTabelaStaging(const QString &tabela, const std::vector<CampoDbf> &campos)
{
    DefinicaoTabela def;
    def.nome = tabela;
    def.nomeChave = QStringLiteral("PRK_") + tabela;
    DefinicaoColuna numRegisto;
    numRegisto.nome = QStringLiteral("NumRegisto");
    numRegisto.tipo = DefinicaoColuna::Tipo::Identidade;
    numRegisto.chave = true;
    def.colunas.push_back(numRegisto);
    DefinicaoColuna convertido;
    convertido.nome = QStringLiteral("CONVERTIDO");
    convertido.tipo = DefinicaoColuna::Tipo::Texto;
    convertido.tamanho = 1;
    def.colunas.push_back(convertido);
    for (const CampoDbf &c : campos) {
        const Destino destino = DestinoDoCampo(c.tipo);
        if (destino == Destino::Nenhum)
            continue;
        DefinicaoColuna col;
        col.nome = c.nome;
        col.tipo = destino == Destino::Money ? DefinicaoColuna::Tipo::Money : DefinicaoColuna::Tipo::Texto;
        col.tamanho = destino == Destino::Data ? 10 : c.tamanho;
        def.colunas.push_back(col);
    }
    return def;
}

void CopiaFicheiroDbfParaSql(QString &nomeFicheiro)
{
    JanelaConversor &j = frmConversor();
    nomeFicheiro = nomeFicheiro.toUpper();

    PastaDbf pasta;
    pasta.Abre(j.Caminho());
    Ligacao staging;
    // On failure the message is shown here and the first statement below fails.
    AbreLigacao(staging, NomeStaging(), TempoLigacao, false);

    j.CursorEspera(true);
    const QString tabela = nomeFicheiro.right(4) == QLatin1String(".DBF") ? nomeFicheiro.chopped(4) : nomeFicheiro;

    j.DefineValorBarra(0);
    const int32_t registos = ContaRegistos(pasta, nomeFicheiro, QString());
    j.DefineMaximoBarra(registos + 1);
    j.DefineValorBarra(0);

    FicheiroDbf ficheiro;
    pasta.AbreFicheiro(ficheiro, tabela + QStringLiteral(".dbf"));
    RelataRegistosAlemDoCabecalho(ficheiro);

    struct Copia {
        int campo;
        Destino destino;
    };
    std::vector<Copia> copias;
    const auto &campos = ficheiro.Campos();
    for (int i = 0; i < static_cast<int>(campos.size()); ++i) {
        const Destino destino = DestinoDoCampo(campos[static_cast<std::size_t>(i)].tipo);
        if (destino != Destino::Nenhum)
            copias.push_back({i, destino});
    }
    VerificaNomesCampos(ficheiro);
    const DefinicaoTabela def = DefinicaoTabelaStaging(tabela, campos);
    CriaTabela(staging, def);

    {
        const Dialecto &d = staging.dialecto();
        QStringList colunas{d.Identificador(QStringLiteral("CONVERTIDO"))};
        QStringList marcas{QStringLiteral("'N'")};
        for (const Copia &c : copias) {
            colunas << d.Identificador(campos[static_cast<std::size_t>(c.campo)].nome);
            marcas << QStringLiteral("?");
        }
        ComandoPreparado insere(staging, QStringLiteral("insert into %1 (%2) values (%3)")
                                             .arg(d.Identificador(tabela), colunas.join(QLatin1Char(',')),
                                                  marcas.join(QLatin1Char(','))));
        std::vector<QVariant> valores(copias.size());
        const QVariant textoVazio{QString()};
        const QVariant zero = Montante().ParaVariant(); // as the other numbers of its column
        const QVariant verdadeiro{QStringLiteral("T")};
        const QVariant falso{QStringLiteral("F")};
        PaginaCodigoCopia pagina(staging, tabela);
        while (ficheiro.LeSeguinte()) {
            j.AvancaBarra();
            j.ProcessaEventos();
            for (std::size_t k = 0; k < copias.size(); ++k) {
                const int campo = copias[k].campo;
                switch (copias[k].destino) {
                case Destino::Texto:
                    valores[k] = ficheiro.EhNulo(campo) ? textoVazio : QVariant(ficheiro.Texto(campo));
                    pagina.Verifica(ficheiro, campo, valores[k].toString());
                    break;
                case Destino::Data: {
                    const auto data = ficheiro.Data(campo);
                    valores[k] = data ? QVariant(TextoData(*data)) : textoVazio;
                    if (!data)
                        RelataDataInvalida(ficheiro, campo);
                    break;
                }
                case Destino::Money: {
                    const auto numero = ficheiro.Numero(campo);
                    valores[k] = numero ? numero->ParaVariant() : zero;
                    break;
                }
                case Destino::Logico: {
                    const auto logico = ficheiro.Logico(campo);
                    valores[k] = logico ? (*logico ? verdadeiro : falso) : textoVazio;
                    break;
                }
                case Destino::Nenhum:
                    break;
                }
            }
            insere.AdicionaLinha(valores);
        }
        insere.EnviaLinhas();
    }

    ficheiro.Fecha();
    j.CursorEspera(false);
    staging.Fecha();
}

void ConverteDbfParaSql()
{
    JanelaConversor &j = frmConversor();
    if (j.Servidor().trimmed().isEmpty()) {
        j.MensagemFinal(QStringLiteral("Não definiu os Dados de SQL"), JanelaConversor::Icone::Erro);
        return;
    }
    // Without a database the report's file has nothing to be named by: the
    // refusal goes to the report's box alone.
    if (j.BaseDados().trimmed().isEmpty()) {
        Recusa(QStringLiteral("Não definiu a Base de Dados de destino."));
        return;
    }
    FicheiroRelatorio ficheiro(j.Servidor(), j.BaseDados(), QStringLiteral("Passo 2: Converter de DBF para SQL"),
                               {QStringLiteral("Ficheiros de ") + QDir::toNativeSeparators(j.Caminho())});
    if (!DestinoAbre(j) || !PastaTemOsFicheiros(j))
        return;
    Ligacao master;
    if (!AbreOuTermina(master, QStringLiteral("MASTER")))
        return;
    QString ficheiroEmCurso; // as the file list shows it
    try {
        // The staging database is built anew: nothing of an earlier copy survives.
        const QString staging = NomeStaging();
        if (master.ExisteBaseDados(staging))
            master.EliminaBaseDados(staging);
        master.CriaBaseDados(staging);
        master.Fecha();
        {
            // A copy of its own: the rows an earlier copy converted must not
            // pass for this copy's rows of the same number.
            Ligacao ligacao;
            if (!AbreOuTermina(ligacao, staging))
                return;
            RegistaNovaCopia(ligacao);
            ligacao.Fecha();
        }

        {
            Ligacao destino;
            if (AbreLigacao(destino, j.BaseDados(), TempoLigacao, true)) {
                SemeiaDestino(destino);
                destino.Fecha();
            }
        }

        const QStringList ficheiros = j.Ficheiros();
        for (int i = 0; i < ficheiros.size(); ++i) {
            j.SeleccionaFicheiro(i);
            j.ProcessaEventos();
            QString nome = ficheiros.at(i);
            if (nome.left(2).toUpper() != QLatin1String("ZD"))
                continue;
            ficheiroEmCurso = nome;
            CopiaFicheiroDbfParaSql(nome);
            ficheiroEmCurso.clear();
        }

        {
            Ligacao ligacao;
            if (AbreLigacao(ligacao, staging, TempoLigacao, true)) {
                ExecutaFinais(ligacao);
                // Last of all: until now a conversion row refuses this copy.
                MarcaCopiaCompleta(ligacao);
                ligacao.Fecha();
            }
        }
        j.MensagemFinal(QStringLiteral("Fim de Conversão de DBF para SQL"), JanelaConversor::Icone::Informacao);
    } catch (const ErroBD &e) {
        j.CursorEspera(false);
        RelataErroFinal(ficheiroEmCurso, e);
        j.MensagemFinal(TextoErroFinal(e), JanelaConversor::Icone::Erro);
    }
}
