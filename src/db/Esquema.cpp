#include "db/Esquema.h"

#include "db/CapturaSql.h"
#include "db/Dialecto.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <optional>
#include <utility>

namespace {

DefinicaoColuna LeColuna(const QString &linha, const QString &origem)
{
    const QStringList partes = linha.simplified().split(QLatin1Char(' '));
    if (partes.size() < 2)
        throw ErroBD(ErrosBD::Generico, QStringLiteral("Linha de esquema inválida em %1: %2").arg(origem, linha));
    DefinicaoColuna c;
    c.nome = partes[0];
    const QString tipo = partes[1].toLower();
    static const QRegularExpression texto(QStringLiteral("^(varchar|char)\\((\\d+)\\)$"));
    auto m = texto.match(tipo);
    if (m.hasMatch()) {
        c.tipo = DefinicaoColuna::Tipo::Texto;
        c.tamanho = m.captured(2).toInt();
    } else if (tipo == QLatin1String("identity")) {
        c.tipo = DefinicaoColuna::Tipo::Identidade;
    } else if (tipo == QLatin1String("int")) {
        c.tipo = DefinicaoColuna::Tipo::Inteiro;
    } else if (tipo == QLatin1String("smallint")) {
        c.tipo = DefinicaoColuna::Tipo::Pequeno;
    } else if (tipo == QLatin1String("money")) {
        c.tipo = DefinicaoColuna::Tipo::Money;
    } else if (tipo == QLatin1String("float")) {
        c.tipo = DefinicaoColuna::Tipo::Real;
    } else if (tipo == QLatin1String("datetime")) {
        c.tipo = DefinicaoColuna::Tipo::DataHora;
    } else if (tipo == QLatin1String("bit")) {
        c.tipo = DefinicaoColuna::Tipo::Bit;
    } else {
        throw ErroBD(ErrosBD::Generico, QStringLiteral("Tipo desconhecido em %1: %2").arg(origem, linha));
    }
    for (int i = 2; i < partes.size(); ++i) {
        const QString p = partes[i].toLower();
        if (p == QLatin1String("key"))
            c.chave = true;
        else if (p == QLatin1String("notnull"))
            c.obrigatorio = true;
        else if (p == QLatin1String("default") && i + 1 < partes.size())
            c.defeito = partes[++i];
        else
            throw ErroBD(ErrosBD::Generico, QStringLiteral("Opção desconhecida em %1: %2").arg(origem, linha));
    }
    return c;
}

// "index Nome (Col1, Col2)"; nothing when the line is not an index line.
std::optional<DefinicaoIndice> LeIndice(const QString &linha, const QString &origem)
{
    static const QRegularExpression forma(QStringLiteral("^index\\s+(\\S+)\\s+\\((.*)\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = forma.match(linha.simplified());
    if (!m.hasMatch())
        return std::nullopt;
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    DefinicaoIndice indice;
    indice.nome = m.captured(1);
    for (const QString &c : m.captured(2).split(QLatin1Char(',')))
        indice.colunas << c.trimmed();
    bool valido = nome.match(indice.nome).hasMatch();
    for (const QString &c : std::as_const(indice.colunas))
        valido = valido && nome.match(c).hasMatch();
    if (!valido)
        throw ErroBD(ErrosBD::Generico, QStringLiteral("Índice inválido em %1: %2").arg(origem, linha.trimmed()));
    return indice;
}

// An index names columns of its own table, and no index name repeats.
void VerificaIndices(const std::vector<DefinicaoTabela> &tabelas, const QString &origem)
{
    QSet<QString> nomes;
    for (const auto &t : tabelas) {
        for (const auto &i : t.indices) {
            for (const QString &c : i.colunas)
                if (!t.Coluna(c))
                    throw ErroBD(ErrosBD::Generico, QStringLiteral("O índice %1 de %2 (%3) indica a coluna %4, que a tabela não tem.")
                                                        .arg(i.nome, t.nome, origem, c));
            if (nomes.contains(i.nome.toUpper()))
                throw ErroBD(ErrosBD::Generico, QStringLiteral("Índice repetido em %1: %2").arg(origem, i.nome));
            nomes.insert(i.nome.toUpper());
        }
    }
}

std::vector<DefinicaoTabela> LeTexto(const QString &conteudo, const QString &origem)
{
    std::vector<DefinicaoTabela> tabelas;
    const QStringList linhas = conteudo.split(QLatin1Char('\n'));
    for (QString linha : linhas) {
        int comentario = linha.indexOf(QLatin1Char('#'));
        if (comentario >= 0)
            linha.truncate(comentario);
        if (linha.trimmed().isEmpty())
            continue;
        if (!linha.at(0).isSpace()) {
            DefinicaoTabela t;
            t.nome = linha.trimmed();
            tabelas.push_back(t);
            continue;
        }
        if (tabelas.empty())
            throw ErroBD(ErrosBD::Generico, QStringLiteral("Coluna sem tabela em %1: %2").arg(origem, linha));
        if (auto indice = LeIndice(linha, origem))
            tabelas.back().indices.push_back(*indice);
        else
            tabelas.back().colunas.push_back(LeColuna(linha, origem));
    }
    VerificaIndices(tabelas, origem);
    return tabelas;
}

} // namespace

const DefinicaoColuna *DefinicaoTabela::Coluna(const QString &n) const
{
    for (const auto &c : colunas)
        if (c.nome.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString SqlCriaTabela(const Dialecto &d, const DefinicaoTabela &t)
{
    QStringList defs;
    QStringList chave;
    bool identidadeEhChave = false;
    for (const auto &c : t.colunas) {
        QString tipo;
        switch (c.tipo) {
        case DefinicaoColuna::Tipo::Identidade: tipo = d.TipoIdentidade(); break;
        case DefinicaoColuna::Tipo::Texto: tipo = d.TipoTexto(c.nome, c.tamanho); break;
        case DefinicaoColuna::Tipo::Inteiro: tipo = d.TipoInteiro(); break;
        case DefinicaoColuna::Tipo::Pequeno: tipo = d.TipoPequeno(); break;
        case DefinicaoColuna::Tipo::Money: tipo = d.TipoMoney(); break;
        case DefinicaoColuna::Tipo::Real: tipo = d.TipoReal(); break;
        case DefinicaoColuna::Tipo::DataHora: tipo = d.TipoDataHora(); break;
        case DefinicaoColuna::Tipo::Bit: tipo = d.TipoBit(); break;
        }
        QString def = d.Identificador(c.nome) + QLatin1Char(' ') + tipo;
        if (c.obrigatorio && c.tipo != DefinicaoColuna::Tipo::Identidade)
            def += QStringLiteral(" NOT NULL");
        else if (c.tipo != DefinicaoColuna::Tipo::Identidade)
            def += QStringLiteral(" NULL");
        if (!c.defeito.isEmpty())
            def += QStringLiteral(" DEFAULT ") + c.defeito;
        defs << def;
        if (c.chave || (c.tipo == DefinicaoColuna::Tipo::Identidade && d.EhSqlite())) {
            chave << c.nome;
            if (c.tipo == DefinicaoColuna::Tipo::Identidade)
                identidadeEhChave = true;
        }
    }
    // On SQLite an identity column is the key by itself (INTEGER PRIMARY KEY).
    if (!chave.isEmpty() && !(d.EhSqlite() && identidadeEhChave)) {
        QStringList nomes;
        for (const QString &c : chave)
            nomes << d.Identificador(c);
        const QString nomeChave = t.nomeChave.isEmpty() ? QStringLiteral("PK_") + t.nome : t.nomeChave;
        defs << QStringLiteral("CONSTRAINT %1 PRIMARY KEY %2(%3)")
                    .arg(d.Identificador(nomeChave), d.EhSqlite() ? QString() : QStringLiteral("NONCLUSTERED "),
                         nomes.join(QLatin1Char(',')));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(d.Identificador(t.nome), defs.join(QStringLiteral(", ")));
}

QStringList SqlCriaIndices(const Dialecto &d, const DefinicaoTabela &t)
{
    QStringList sql;
    for (const auto &i : t.indices)
        sql << d.CriaIndice(i.nome, t.nome, i.colunas);
    return sql;
}

void CriaTabela(Ligacao &ligacao, const DefinicaoTabela &tabela)
{
    QString sql = SqlCriaTabela(ligacao.dialecto(), tabela);
    // On SQL Server the key's constraint differs as well as the pieces.
    if (CapturaSql::Observada())
        sql = CapturaSql::Marca(sql, SqlCriaTabela(DialectoSqlServer(), tabela));
    ligacao.Executa(sql);
    for (const QString &indice : SqlCriaIndices(ligacao.dialecto(), tabela))
        ligacao.Executa(indice);
}

QString PastaEsquema()
{
    return QStringLiteral(CONVERSOR_PASTA_ESQUEMA);
}

DefinicaoTabela LeDefinicaoTabela(const QString &texto)
{
    auto tabelas = LeTexto(texto, QStringLiteral("(texto)"));
    if (tabelas.size() != 1)
        throw ErroBD(ErrosBD::Generico, QStringLiteral("Esperava uma tabela."));
    return tabelas.front();
}

std::vector<DefinicaoTabela> LeEsquema(const QString &pasta)
{
    QDir dir(pasta.isEmpty() ? PastaEsquema() : pasta);
    std::vector<DefinicaoTabela> todas;
    const QStringList ficheiros = dir.entryList({QStringLiteral("*.tbl")}, QDir::Files, QDir::Name);
    for (const QString &f : ficheiros) {
        QFile ficheiro(dir.absoluteFilePath(f));
        if (!ficheiro.open(QIODevice::ReadOnly | QIODevice::Text))
            throw ErroBD(ErrosBD::Generico, QStringLiteral("Não foi possível ler %1").arg(ficheiro.fileName()));
        auto tabelas = LeTexto(QString::fromUtf8(ficheiro.readAll()), f);
        for (auto &t : tabelas)
            todas.push_back(std::move(t));
    }
    VerificaIndices(todas, dir.path());
    return todas;
}

void CriaTabelasEsquema(Ligacao &ligacao, const QString &pasta)
{
    for (const auto &t : LeEsquema(pasta))
        CriaTabela(ligacao, t);
}
