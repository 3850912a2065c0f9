// The elements two npm readers find in an icns file: one line each,
// "READER TYPE LENGTH" with the payload's length and the type in hex.
// Usage: NODE_PATH=DIR node read_with_npm.js FILE.icns
const fs = require('fs');
const icnsLib = require('icns-lib');
const { Icns } = require('@fiahfy/icns');

const bytes = fs.readFileSync(process.argv[2]);
const hex = (type) => Buffer.from(type, 'latin1').toString('hex');
for (const [type, payload] of Object.entries(icnsLib.parse(bytes)))
    console.log('icns-lib', hex(type), payload.length);
for (const image of Icns.from(bytes).images)
    console.log('@fiahfy/icns', hex(image.osType), image.image.length);
