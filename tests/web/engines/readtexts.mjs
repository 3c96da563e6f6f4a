// The engine texts read by the engines' own readers in node: every libGDX/Spine text atlas
// by the Spine runtime's TextureAtlas, every Godot 4 theme by the Godot resource parser.
//
// Usage: node readtexts.mjs NODE_MODULES JOBS.json
// JOBS.json: {"gdx": [paths], "godot4": [paths]}. Prints {"gdx": {path: {"pages":
// [{"name", "width", "height", "nearest"}], "regions": [{"name", "page", "x", "y", "width",
// "height", "fields": {NAME: [numbers]}}]}}, "godot4": {path: the parsed resource}}; a file
// a reader refuses gives {"error": text} in its place.
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {pathToFileURL} from 'node:url';

const [modules, jobsPath] = process.argv.slice(2);
const load = (name, file) => import(pathToFileURL(join(modules, name, file)).href);
const spine = await load('@esotericsoftware/spine-core', 'dist/index.js');
const godot = await load('@fernforestgames/godot-resource-parser', 'dist/index.js');
const jobs = JSON.parse(readFileSync(jobsPath, 'utf8'));

function readGdx(text) {
  const atlas = new spine.TextureAtlas(text);
  return {
    pages: atlas.pages.map((p) => ({
      name: p.name, width: p.width, height: p.height,
      nearest: p.minFilter === spine.TextureFilter.Nearest &&
          p.magFilter === spine.TextureFilter.Nearest,
    })),
    regions: atlas.regions.map((r) => ({
      name: r.name, page: r.page.name, x: r.x, y: r.y, width: r.width, height: r.height,
      // Fields the reader keeps by name, split and pad among them.
      fields: Object.fromEntries((r.names || []).map((n, i) => [n, r.values[i]])),
    })),
  };
}

function attempt(read, path) {
  try {
    return read(readFileSync(path, 'utf8'));
  } catch (error) {
    return {error: String((error && error.stack) || error)};
  }
}

const result = {gdx: {}, godot4: {}};
for (const path of jobs.gdx) result.gdx[path] = attempt(readGdx, path);
for (const path of jobs.godot4) result.godot4[path] = attempt(godot.parseResource, path);
process.stdout.write(JSON.stringify(result));
