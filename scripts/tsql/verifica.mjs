// Parses, as T-SQL, every statement the program sent while the test suite
// ran (the capture the layer writes when CONVERSOR_CAPTURA_SQL names a
// folder: each text in full on the line of its first run in a file, later
// runs by its number). A statement that does not parse fails, unless it
// matches one of the reviewed parser gaps of lacunas.txt. Statements written
// by the tests themselves are left out.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import sqlParser from 'node-sql-parser';

const pasta = process.argv[2];
if (!pasta || !fs.existsSync(pasta)) {
  console.error(`verifica-tsql: no capture folder (${pasta ?? 'none given'})`);
  process.exit(2);
}

const aqui = path.dirname(fileURLToPath(import.meta.url));
const entradas = fs.readFileSync(path.join(aqui, 'lacunas.txt'), 'utf8')
  .split('\n')
  .filter((l) => l.trim() && !l.startsWith('#'))
  .map((l) => {
    const [padrao, razao] = l.split('\t');
    if (!(razao ?? '').trim()) {
      console.error(`verifica-tsql: gap without a reason: ${padrao}`);
      process.exit(2);
    }
    return { padrao, razao: razao.trim(), usos: 0 };
  });
// "identificador X": a name SQL Server does not reserve and the parser takes
// for a keyword; it is delimited before parsing, so the rest of the statement
// is still checked. Any other entry: a whole statement the parser cannot read.
const identificadores = entradas.filter((e) => e.padrao.startsWith('identificador '));
for (const e of identificadores) e.nome = e.padrao.slice('identificador '.length).trim().toLowerCase();
const lacunas = entradas.filter((e) => !e.padrao.startsWith('identificador '));
for (const l of lacunas) l.regex = new RegExp(`^(?:${l.padrao})$`, 'is');

// One statement per text, wherever the program sent it from.
const instrucoes = new Map();
for (const f of fs.readdirSync(pasta).filter((f) => f.endsWith('.jsonl'))) {
  for (const linha of fs.readFileSync(path.join(pasta, f), 'utf8').split('\n')) {
    // Only a text's first line holds it; the others name it by its number.
    if (!linha.includes('"sql":"')) continue;
    const { sql, origem } = JSON.parse(linha);
    if (origem.startsWith('tests/')) continue;
    if (!instrucoes.has(sql)) instrucoes.set(sql, origem);
  }
}
if (instrucoes.size === 0) {
  console.error('verifica-tsql: nothing was captured: is the capture on?');
  process.exit(1);
}

// The markers "?" as SQL Server receives them (@P1, @P2, ...), and the names
// of the list delimited.
function ParaOParser(sql) {
  let r = '';
  let n = 0;
  for (let i = 0; i < sql.length; i++) {
    const c = sql[i];
    const fim = c === '[' ? ']' : c === "'" || c === '"' ? c : null;
    if (fim) {
      let j = i + 1;
      while (j < sql.length && !(sql[j] === fim && sql[j + 1] !== fim)) j += sql[j] === fim ? 2 : 1;
      r += sql.slice(i, j + 1);
      i = j;
    } else if (c === '-' && sql[i + 1] === '-') {
      const j = sql.indexOf('\n', i);
      r += j < 0 ? sql.slice(i) : sql.slice(i, j);
      i = j < 0 ? sql.length : j - 1;
    } else if (c === '/' && sql[i + 1] === '*') {
      const j = sql.indexOf('*/', i + 2);
      r += j < 0 ? sql.slice(i) : sql.slice(i, j + 2);
      i = j < 0 ? sql.length : j + 1;
    } else if (c === '?') {
      r += `@P${++n}`;
    } else if (/[A-Za-z_]/.test(c) && !/[A-Za-z0-9_@#$.]/.test(sql[i - 1] ?? ' ')) {
      let j = i;
      while (j < sql.length && /[A-Za-z0-9_@#$]/.test(sql[j])) j++;
      const palavra = sql.slice(i, j);
      const id = identificadores.find((e) => e.nome === palavra.toLowerCase());
      if (id) {
        id.usos++;
        r += `[${palavra}]`;
      } else {
        r += palavra;
      }
      i = j - 1;
    } else {
      r += c;
    }
  }
  return r;
}

const parser = new sqlParser.Parser();
const falhas = [];
let lacunasVistas = 0;
for (const [sql, origem] of instrucoes) {
  try {
    parser.astify(ParaOParser(sql), { database: 'transactsql' });
  } catch (e) {
    const lacuna = lacunas.find((l) => l.regex.test(sql));
    if (lacuna) {
      lacuna.usos++;
      lacunasVistas++;
      continue;
    }
    falhas.push({ sql, origem, erro: String(e.message).split('\n')[0].slice(0, 300) });
  }
}

console.log(`verifica-tsql: ${instrucoes.size} statements, ${instrucoes.size - falhas.length - lacunasVistas} parsed, ` +
            `${lacunasVistas} on the list of parser gaps, ${falhas.length} failed`);
for (const l of entradas)
  if (l.usos === 0) console.log(`verifica-tsql: gap not met in this run: ${l.padrao}`);
for (const f of falhas) console.log(`\nFAILED ${f.origem}\n  ${f.sql}\n  ${f.erro}`);
process.exit(falhas.length ? 1 : 0);
